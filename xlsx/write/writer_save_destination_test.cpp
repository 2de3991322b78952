// Where a save goes: through symbolic links, never over devices, pipes or folders, with a
// temporary name that fits the folder's limit, new files under the umask, and no partial file
// after SIGINT or SIGTERM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/save_destination.h"
#include "xlsx/write/writer.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SaveDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    // A death test's child runs the test again from the top and is killed before its TearDown:
    // it works in its parent's folder, so that no folder of its own is left behind.
    const char* parents = std::getenv("VELMORA_INTERRUPTED_SAVE_DIR");
    dir_ = parents != nullptr
               ? fs::path(parents)
               : fs::temp_directory_path() /
                     ("velmora-save-destination-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static Workbook small_book(const std::string& text) {
    Workbook book;
    book.add_sheet("s").set_value(1, 1, text);
    return book;
  }
  static std::string first_value(const fs::path& path) {
    return xlsx::get<Text>(read_workbook(path).sheet(0).value(1, 1)).str();
  }
  std::vector<std::string> listing(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(SaveDestination, WritesThroughSymbolicLinksToTheirTarget) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // makes dir/out.xlsx a link
    fs::path target;                                // relative to dir
  };
  const Case cases[] = {
      {"absolute link to an existing file",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         std::ofstream(d / "real" / "report.xlsx") << "old";
         fs::create_symlink(d / "real" / "report.xlsx", d / "out.xlsx");
       },
       "real/report.xlsx"},
      {"relative link, taken from the link's folder",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         std::ofstream(d / "real" / "report.xlsx") << "old";
         // The link's text is resolved against dir_, where the link lies, and not against the
         // working directory of the process.
         fs::create_symlink("real/report.xlsx", d / "out.xlsx");
       },
       "real/report.xlsx"},
      {"chain of two links",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         // The second hop is relative to real/, so the chain ends at real/report.xlsx. Resolving
         // it from the first link's folder would give report.xlsx directly in dir_.
         fs::create_symlink("report.xlsx", d / "real" / "hop.xlsx");
         std::ofstream(d / "real" / "report.xlsx") << "old";
         fs::create_symlink("real/hop.xlsx", d / "out.xlsx");
       },
       "real/report.xlsx"},
      {"link to a file not there yet",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         // The link dangles until the save creates its target. Only the folder real/ exists
         // beforehand.
         fs::create_symlink("real/new.xlsx", d / "out.xlsx");
       },
       "real/new.xlsx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case makes out.xlsx anew, and create_symlink throws if the name is already taken.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(dir_);
    write_workbook(small_book(c.name), dir_ / "out.xlsx");
    // is_symlink looks at the name itself without following it, so this fails if the finished file
    // was renamed over the link instead of over its target.
    EXPECT_TRUE(fs::is_symlink(dir_ / "out.xlsx")) << "the link was replaced";
    EXPECT_EQ(first_value(dir_ / c.target), c.name);
    EXPECT_EQ(fs::canonical(dir_ / "out.xlsx"), fs::canonical(dir_ / c.target));
    // A temporary file could be left beside the link or beside the target, so both folders are
    // searched.
    for (const fs::path& folder : {dir_, dir_ / "real"}) {
      for (const std::string& name : listing(folder)) {
        EXPECT_FALSE(name.starts_with(".")) << "temporary file left: " << name;
      }
    }
  }
}

// A link in a sticky world-writable folder is followed only where the kernel would follow it:
// the user's own, or the folder owner's. Another user's link there never redirects the save.
TEST_F(SaveDestination, FollowsLinksInSharedFoldersOnlyAsTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  constexpr uid_t other = 65534;
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t link_owner;
    uid_t folder_owner;
    bool followed;
  };
  // The save runs as uid 0. In the first case the link's owner, 65534, is neither the saver nor
  // the folder's owner, so it is not followed. The third case differs only in the folder's owner,
  // and the fourth only in the missing sticky bit.
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, other, 0, false},
      {"the user's own link there", 01777, 0, 0, true},
      {"the folder owner's link there", 01777, other, other, true},
      {"another user's link in a folder without the sticky bit", 0777, other, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = dir_ / "shared";
    fs::remove_all(shared);
    fs::create_directory(shared);
    // The mode is set by chmod because the umask would strip bits from the mode a folder is
    // created with.
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, 0), 0);
    const fs::path victim = dir_ / "victim.xlsx";
    // The victim is written again for every case, because a followed link leaves "report" in it.
    write_workbook(small_book("victim"), victim);
    const fs::path link = shared / "out.xlsx";
    fs::create_symlink(victim, link);
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // victim.
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, 0), 0);
    if (c.followed) {
      write_workbook(small_book("report"), link);
      EXPECT_EQ(first_value(victim), "report");
    } else {
      // A refused link must be neither followed nor replaced: the victim keeps its text and the
      // link is still a link.
      EXPECT_THAT([&] { write_workbook(small_book("report"), link); },
                  ::testing::ThrowsMessage<Error>(HasSubstr("not a regular file")));
      EXPECT_EQ(first_value(victim), "victim");
      EXPECT_TRUE(fs::is_symlink(link));
    }
  }
}

TEST_F(SaveDestination, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& out)> make;  // false: cannot be made here
    fs::file_type kept;
  };
  const Case cases[] = {
      {"named pipe", [](const fs::path& out) { return ::mkfifo(out.c_str(), 0644) == 0; },
       fs::file_type::fifo},
      {"character device (a copy of the null device)",
       [](const fs::path& out) {
         return ::mknod(out.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
       },
       fs::file_type::character},
      {"folder", [](const fs::path& out) { return fs::create_directory(out); },
       fs::file_type::directory},
      {"link to a named pipe",
       [](const fs::path& out) {
         // The pipe is made first under its own name, and the link beside it names it relatively.
         // The kept type is symlink because the check below looks at out.xlsx without following
         // it.
         return ::mkfifo((out.parent_path() / "pipe").c_str(), 0644) == 0 &&
                ::symlink("pipe", out.c_str()) == 0;
       },
       fs::file_type::symlink},
      {"links in a loop",
       [](const fs::path& out) {
         // A symbolic link can be made before its target exists, so the two links can name each
         // other. Following them never reaches a file.
         return ::symlink("loop.xlsx", out.c_str()) == 0 &&
                ::symlink("out.xlsx", (out.parent_path() / "loop.xlsx").c_str()) == 0;
       },
       fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path out = dir_ / "out.xlsx";
    // A case that cannot be set up counts as a failure, so a run cannot pass without having tried
    // it.
    if (!c.make(out)) {
      ADD_FAILURE() << "could not be made here";
      continue;
    }
    // The cases leave one or two entries in the folder, so the listing is compared with the one
    // taken just before the save.
    const std::vector<std::string> before = listing(dir_);
    try {
      write_workbook(small_book("x"), out);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("out.xlsx: cannot save"));
    }
    EXPECT_EQ(fs::symlink_status(out).type(), c.kept);
    EXPECT_EQ(listing(dir_), before) << "nothing added beside it";
  }
}

TEST_F(SaveDestination, NamesUpToTheFolderLimitSave) {
  const long name_max = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  // A temporary name adds eight bytes, a leading dot and ".XXXXXX". With a limit of 255, a name of
  // 247 bytes still fits whole and 248 is the first that must be cut.
  ASSERT_GE(name_max, 255);
  // ".xlsx" after ASCII letters, and after three-byte characters, whose cut must fall between
  // characters.
  for (const std::size_t length : {247u, 248u, 251u, 255u}) {
    const std::string ascii = std::string(length - 5, 'a') + ".xlsx";
    std::string wide;
    while (wide.size() + 3 <= length - 5) wide += "表";
    // ASCII letters fill what three-byte characters cannot. For 255 bytes, 250 are needed before
    // ".xlsx": 83 characters make 249 and one 'b' the last. A cut at 247 bytes then falls inside
    // the 83rd character.
    wide += std::string(length - 5 - wide.size(), 'b') + ".xlsx";
    for (const std::string& name : {ascii, wide}) {
      // Twelve bytes are four whole three-byte characters, so the trace does not show half a
      // character.
      SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name.substr(0, 12));
      ASSERT_EQ(name.size(), length);
      write_workbook(small_book("long"), dir_ / name);
      EXPECT_EQ(first_value(dir_ / name), "long");
      EXPECT_EQ(listing(dir_), std::vector<std::string>{name});
      fs::remove(dir_ / name);
    }
  }
}

TEST(TemporaryNamePattern, FitsTheLimitAndCutsBetweenCharacters) {
  struct Case {
    std::string file_name;
    long name_max;
    std::string expected;
  };
  // The limit less eight bytes is what remains of the name. Within 12 that is four: "abcdef"
  // becomes "abcd", "ab表" has five bytes and falls back to "ab", and "a表" has exactly four and
  // stays whole.
  const Case cases[] = {
      {"book.xlsx", 255, ".book.xlsx.XXXXXX"},
      {std::string(247, 'a'), 255, "." + std::string(247, 'a') + ".XXXXXX"},
      {std::string(248, 'a'), 255, "." + std::string(247, 'a') + ".XXXXXX"},
      {"abcdef", 12, ".abcd.XXXXXX"},
      {"ab表", 12, ".ab.XXXXXX"},  // "表" is three bytes and would be cut
      {"a表", 12, ".a表.XXXXXX"},
  };
  for (const Case& c : cases) {
    const std::string pattern = temporary_name_pattern(c.file_name, c.name_max);
    EXPECT_EQ(pattern, c.expected) << c.file_name << " within " << c.name_max;
    EXPECT_LE(static_cast<long>(pattern.size()), c.name_max) << c.file_name;
  }
}

TEST_F(SaveDestination, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  struct Case {
    const char* name;
    mode_t umask;
    int existing_mode;  // -1: no file yet
    mode_t expected;
  };
  // A new file gets 0666 without the umask's bits, so 022 gives 0644 and 002 gives 0664. The last
  // case keeps 0640 where a new file would get 0600.
  const Case cases[] = {
      {"new file, umask 022", 022, -1, 0644},
      {"new file, umask 077", 077, -1, 0600},
      {"new file, umask 002", 002, -1, 0664},
      {"replaced file keeps 0640 under umask 077", 077, 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out.xlsx";
    fs::remove(out);
    if (c.existing_mode >= 0) {
      std::ofstream(out) << "old";
      // The stream creates the old file under the umask of the test run, so its mode is set
      // explicitly.
      ASSERT_EQ(::chmod(out.c_str(), static_cast<mode_t>(c.existing_mode)), 0);
    }
    // The umask belongs to the whole process, so it is changed just for the save and put back
    // before anything else is checked.
    const mode_t saved = ::umask(c.umask);
    write_workbook(small_book("x"), out);
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission, set-id and sticky bits to
    // compare.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
}

// Run in a child process: a save that is interrupted part of the way through by `sig`, after its
// folder was renamed to `moved_to` when that is given.
void save_interrupted_by(const fs::path& out, int sig, bool ignored,
                         const fs::path& moved_to = {}) {
  // The child starts with the dispositions its parent had; a test runner may have ignored the
  // signal, a user's terminal would not.
  ::signal(sig, ignored ? SIG_IGN : SIG_DFL);
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  // The book is large enough for progress to be reported while much of the save is still to come.
  for (int r = 1; r <= 200000; ++r) ws.set_value(r, 1, "row " + std::to_string(r));
  bool raised = false;
  write_workbook(book, out, [&](double fraction) {
    // Progress goes on being reported when the signal is ignored, so the flag keeps the rename and
    // the signal to one time.
    if (fraction > 0.3 && !raised) {
      raised = true;
      if (!moved_to.empty()) fs::rename(out.parent_path(), moved_to);
      ::raise(sig);
    }
  });
  // This is reached when the signal did not end the process. Exit code 0 is what the ignored case
  // expects, and a killed child never gets here.
  std::_Exit(0);
}

TEST_F(SaveDestination, SaveInterruptedBySignalLeavesNoPartialFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int sig;
    bool ignored;
  };
  const Case cases[] = {
      {"SIGINT", SIGINT, false},
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGQUIT", SIGQUIT, false},
      {"SIGTERM ignored by the process: the save goes on", SIGTERM, true},
  };
  // The child runs this test again from the top in a process of its own, with a folder of its
  // own; it saves into the parent's folder, named in the environment it inherits.
  ::setenv("VELMORA_INTERRUPTED_SAVE_DIR", dir_.c_str(), /*overwrite=*/0);
  // With overwrite 0 the child's own setenv changes nothing, so `out` is the same path in both
  // processes although dir_ differs.
  const fs::path out = fs::path(std::getenv("VELMORA_INTERRUPTED_SAVE_DIR")) / "out.xlsx";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the child these lines reset its own folder and leave the file its parent prepared alone.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "out.xlsx") << "old";
    if (c.ignored) {
      EXPECT_EXIT(save_interrupted_by(out, c.sig, c.ignored), ::testing::ExitedWithCode(0), "");
      EXPECT_EQ(first_value(dir_ / "out.xlsx"), "row 1");
    } else {
      // The process must still die by the signal itself, so a save that cleaned up and then exited
      // normally would fail here.
      EXPECT_EXIT(save_interrupted_by(out, c.sig, c.ignored), ::testing::KilledBySignal(c.sig), "");
      std::ifstream in(dir_ / "out.xlsx");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    EXPECT_EQ(listing(dir_), std::vector<std::string>{"out.xlsx"});
  }
  ::unsetenv("VELMORA_INTERRUPTED_SAVE_DIR");
}

// The temporary file is found through its folder's descriptor, wherever the folder went.
TEST_F(SaveDestination, SaveInterruptedAfterItsFolderMovedLeavesNoPartialFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("VELMORA_INTERRUPTED_SAVE_DIR", dir_.c_str(), /*overwrite=*/0);
  const fs::path out = fs::path(std::getenv("VELMORA_INTERRUPTED_SAVE_DIR")) / "out.xlsx";
  // TearDown removes dir_ alone, so the test clears the moved folder itself, before as well as
  // after: a rename onto a folder with files in it fails.
  const fs::path moved = fs::path(dir_.string() + "_moved");
  fs::remove_all(moved);
  std::ofstream(dir_ / "out.xlsx") << "old";
  // The new name is built from `out` and not from `moved`, which in the child derives from the
  // child's own dir_.
  EXPECT_EXIT(save_interrupted_by(out, SIGTERM, false, out.parent_path().string() + "_moved"),
              ::testing::KilledBySignal(SIGTERM), "");
  // The old file travelled with its folder. Removing the temporary file by its original path would
  // miss it, and it would be listed here.
  EXPECT_EQ(listing(moved), std::vector<std::string>{"out.xlsx"});
  fs::remove_all(moved);
  ::unsetenv("VELMORA_INTERRUPTED_SAVE_DIR");
}

// A save whose folder is moved while it runs fails with its reason and leaves nothing behind,
// in the folder's old place or its new one.
TEST_F(SaveDestination, SaveWhoseFolderMovedFailsAndLeavesNoFile) {
  const fs::path folder = dir_ / "out";
  const fs::path moved = dir_ / "moved";
  fs::create_directories(folder);
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  for (int r = 1; r <= 20000; ++r) ws.set_value(r, 1, "row " + std::to_string(r));
  bool renamed = false;
  try {
    write_workbook(book, folder / "out.xlsx", [&](double fraction) {
      if (fraction > 0.3 && !renamed) {
        renamed = true;
        fs::rename(folder, moved);
      }
    });
    ADD_FAILURE() << "the save succeeded";
  } catch (const SaveError& e) {
    EXPECT_NE(std::string(e.what()).find("was moved or removed during the save"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(renamed);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(listing(moved), std::vector<std::string>{});
}

}  // namespace
}  // namespace xlsx
