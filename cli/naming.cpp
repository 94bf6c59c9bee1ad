#include "cli/naming.h"

#include <functional>
#include <stdexcept>

#include <algorithm>
#include <array>

#include "cli/list.h"
#include "cli/text.h"
#include "platform/memory.h"

namespace codicebarre::cli {
namespace {

// Room for the counter and the extension within the 255 bytes most file systems allow.
constexpr std::size_t kMaxStem = 200;

// C0 controls, DEL and, in UTF-8, the C1 controls U+0080 to U+009F.
bool HasControlCharacter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

bool UnsafeInName(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

bool IsWindowsDevice(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  const std::string base = AsciiLower(stem.substr(0, stem.find('.')));
  if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end()) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
         base[3] >= '1' && base[3] <= '9';
}

// Position of the extension's dot in the last component, or npos; a leading dot starts no
// extension.
std::size_t ExtensionDot(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string SafeFileStem(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (const char c : code) out.push_back(UnsafeInName(static_cast<unsigned char>(c)) ? '_' : c);
  if (out.size() > kMaxStem) {
    std::size_t cut = kMaxStem;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  for (auto it = out.rbegin(); it != out.rend() && (*it == '.' || *it == ' '); ++it) *it = '_';
  if (out.empty()) out = "_";
  if (IsWindowsDevice(out)) out.insert(0, "_");
  return out;
}

std::string FoldCase(std::string_view name) {
  return FoldForComparison(name);
}

std::string NormalizeListName(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

Error RefuseWindowsName(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return {};
  if (IsWindowsDevice(component))
    return Error("\"" + std::string(component) + "\" è un nome riservato da Windows");
  for (const char c : component)
    if (UnsafeInName(static_cast<unsigned char>(c)) && c != '/' && c != '\\') {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F)
        return Error("carattere di controllo non ammesso in un nome di file");
      return Error("carattere non ammesso in un nome di file: \"" + std::string(1, c) + "\"");
    }
  if (component.back() == '.' || component.back() == ' ')
    return Error("un nome di file non può finire con un punto o uno spazio");
  return {};
}

Error RefuseListName(std::string_view name) {
  if (name.empty()) return Error("manca il nome del file");
  if (HasControlCharacter(name)) return Error("carattere di controllo nel nome");
  // Invisible, yet they change what is shown: U+202E makes "bidi\u202Egnp.exe" look like
  // "bidiexe.png".
  if (HasFormatCharacter(name))
    return Error("carattere di formato invisibile nel nome (controllo bidirezionale o simile)");
  const bool rooted = !name.empty() && (name.front() == '/' || name.front() == '\\');
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (rooted || drive)
    return Error("percorso assoluto non ammesso: il file deve restare nella cartella");
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return Error("\"..\" non ammesso: il file deve restare nella cartella");
#ifdef _WIN32
    if (Error why = RefuseWindowsName(part)) return why;
#endif
    start = end + 1;
  }
  if (name.back() == '/' || name.back() == '\\') return Error("manca il nome del file");
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last == ".") return Error("manca il nome del file");
  return {};
}

FileNamer::Choice FileNamer::Next(std::string_view code, std::string_view listName) {
  Choice choice;
  std::string name;
  if (listName.empty()) {
    choice.format = forced_.value_or(FileKind::Bmp);
    name = SafeFileStem(code);
    name += Extension(choice.format);
  } else {
    if (Error why = RefuseListName(listName)) {
      choice.refusal = std::move(why);
      return choice;
    }
    name = NormalizeListName(listName);
    const std::optional<FileKind> named = KindFromFileName(name);
    choice.format = forced_ ? *forced_ : named.value_or(FileKind::Bmp);
    if (named != choice.format) name += Extension(choice.format);
  }

  const std::size_t dot = ExtensionDot(name);
  const std::string stem = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string candidate = name;
  bool added = false;
  const std::uint64_t entry = taken_.Insert(FoldCase(name), &added);
  if (!added) {
    // Remembering the last counter per name keeps a list of many equal codes linear.
    unsigned counter = taken_.Counter(entry);
    do {
      candidate = stem + "-" + std::to_string(counter++) + ext;
      taken_.Insert(FoldCase(candidate), &added);
    } while (!added);
    taken_.Counter(entry) = counter;
  }
  choice.name = std::move(candidate);
  return choice;
}

namespace {

// A table of this many slots (256 KiB) or more is handed back to the system once outgrown.
constexpr std::size_t kLargeSlots = std::size_t{1} << 15;

// A 64-bit hash of a name: eight bytes at a time, each step a full mix (the finaliser of
// SplitMix64, a bijection), so every byte moves every bit of the result.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = Mix(0x9e3779b97f4a7c15ULL ^ name.size());
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t w = 0;
    for (int k = 0; k < 8; ++k)
      w |= std::uint64_t{static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)])}
           << (8 * k);
    h = Mix(h ^ w) + 0x9e3779b97f4a7c15ULL;
  }
  std::uint64_t w = 0;
  for (int k = 0; i < name.size(); ++i, ++k)
    w |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * k);
  h = Mix(h ^ w ^ 0xff51afd7ed558ccdULL);
  return h == 0 ? 1 : h;
}

}  // namespace

std::uint64_t FileNamer::TakenNames::Insert(std::string_view folded, bool* added) {
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  const std::uint64_t hash = NameHash(folded);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) {
      if (count_ >= UINT32_MAX - 1) throw std::length_error("troppi nomi di file");
      slots_[i] = hash;
      ++count_;
      *added = true;
      return hash;
    }
    if (slot == hash) {
      *added = false;
      return hash;
    }
  }
}

unsigned& FileNamer::TakenNames::Counter(std::uint64_t entry) {
  return counters_.try_emplace(entry, 2u).first->second;
}

void FileNamer::TakenNames::Grow() {
  std::vector<std::uint64_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t hash : slots_) {
    if (hash == 0) continue;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = hash;
  }
  const bool large = slots_.size() >= kLargeSlots;
  slots_ = std::move(slots);
  // The old table is never wanted again: its pages go back to the system rather than stay in
  // the allocator's keeping, so a long list holds one table, not every size it grew through.
  if (large) platform::ReturnFreedMemory();
}

}  // namespace codicebarre::cli
