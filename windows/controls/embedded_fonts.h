#pragma once
// The windows' typeface, built into the program: Liberation Sans, metrically identical to Arial,
// in its four faces. Every window measures its texts with it, so captions have the same widths on
// every machine whatever fonts it has installed (a machine without Arial would otherwise lend the
// windows a wider face, and the preview's caption would lose digits).
#include <QByteArray>
#include <QString>

namespace codicebarre {

// Registers the four faces with Qt the first time; later calls return the family at once.
// Needs the QGuiApplication. The family also stands in for "Arial" and "MS Sans Serif" where a
// machine lacks them: the information document asks for its text by the name "Arial".
QString EmbeddedSansFamily();

// One face's bytes as built in (not copied): for checks that a text uses this very face.
QByteArray EmbeddedSansFace(bool bold, bool italic);

}  // namespace codicebarre
