// The writers' mark, on every system: a write lists its folder for dead processes' temporaries
// only when the mark was left behind by writers that ended, never while another writer holds it,
// and the last writer to leave removes it. The other writer here is a second hold of the mark in
// this process, which the locks (per open file on both systems) treat as another process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "tests/support/scratch.h"

namespace codicebarre::platform {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& p) {
  std::ofstream(p, std::ios::binary) << "x";
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(WritersMark, AWriteLooksOnlyWhenTheMarkWasLeftBehind) {
  if (!detail::WritersMarked()) GTEST_SKIP() << "this system has no locks for the mark";
  const fs::path dir = testing::FreshTestFolder("writers-mark");
  const std::set<std::string> dead{".codicebarre-999999.lock", ".codicebarre-999999-1.tmp"};
  const auto write = [&](const char* name) {
    ASSERT_FALSE(WriteFileAtomically(dir / name, "NEW", 3)) << name;
  };
  for (const std::string& name : dead) Put(dir / name);

  // No mark: nothing died writing here since the last writer left, so nothing is looked for.
  write("a.bmp");
  EXPECT_EQ(Names(dir), (std::set<std::string>{".codicebarre-999999.lock",
                                               ".codicebarre-999999-1.tmp", "a.bmp"}));

  // Another writer is here: the folder is left to it, and its mark stays when this one ends.
  std::shared_ptr<Folder> folder;
  ASSERT_FALSE(detail::OpenFolderFollowing(dir, &folder));
  detail::LockHandle other;
  ASSERT_EQ(detail::JoinWriters(*folder, &other), detail::Joined::Fresh);
  write("b.bmp");
  EXPECT_EQ(Names(dir), (std::set<std::string>{".codicebarre.lock", ".codicebarre-999999.lock",
                                               ".codicebarre-999999-1.tmp", "a.bmp", "b.bmp"}));
  detail::LeaveWriters(*folder, other);
  EXPECT_EQ(Names(dir).count(".codicebarre.lock"), 0u) << "the last writer removes the mark";

  // Left behind by a writer that ended without tidying: this one looks, and tidies.
  Put(dir / ".codicebarre.lock");
  write("c.bmp");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
}

// Two writers that arrive together share the mark: the second finds it held and leaves the
// folder alone; the first to leave keeps it for the other.
TEST(WritersMark, TwoWritersShareOneMark) {
  if (!detail::WritersMarked()) GTEST_SKIP() << "this system has no locks for the mark";
  const fs::path dir = testing::FreshTestFolder("writers-mark");
  std::shared_ptr<Folder> folder;
  ASSERT_FALSE(detail::OpenFolderFollowing(dir, &folder));
  detail::LockHandle first, second;
  ASSERT_EQ(detail::JoinWriters(*folder, &first), detail::Joined::Fresh);
  ASSERT_EQ(detail::JoinWriters(*folder, &second), detail::Joined::Shared);
  detail::LeaveWriters(*folder, first);
  EXPECT_EQ(Names(dir).count(".codicebarre.lock"), 1u);
  detail::LeaveWriters(*folder, second);
  EXPECT_EQ(Names(dir).count(".codicebarre.lock"), 0u);
  // Left behind and held by nobody: the next writer is alone, and shares it once it has looked.
  Put(dir / ".codicebarre.lock");
  ASSERT_EQ(detail::JoinWriters(*folder, &first), detail::Joined::Alone);
  detail::ShareMark(first);
  ASSERT_EQ(detail::JoinWriters(*folder, &second), detail::Joined::Shared);
  detail::LeaveWriters(*folder, second);
  detail::LeaveWriters(*folder, first);
  EXPECT_EQ(Names(dir).count(".codicebarre.lock"), 0u);
}

}  // namespace
}  // namespace codicebarre::platform
