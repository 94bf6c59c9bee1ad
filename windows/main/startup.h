#pragma once
// Start-up of the program: the three windows and the event loop.

namespace codicebarre {

// Creates Form1 (the main window), then Form2 and Form4, both hidden. Needs the QApplication.
void CreateWindows();

// Shows the main window and runs the event loop until the main window closes; then releases
// the three windows. Returns the event loop's exit code.
int RunProgram();

}  // namespace codicebarre
