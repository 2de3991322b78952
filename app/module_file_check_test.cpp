#include "app/module_file_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora_module_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of the real module cut to `bytes`.
  void write_cut_module(const fs::path& to, std::uintmax_t bytes) {
    fs::copy_file(VELMORA_MODULE, to);
    fs::resize_file(to, bytes);
  }

  fs::path dir_;
};

// Only a whole ELF shared object reaches the loader; everything else is named with the reason.
TEST_F(ModuleFileTest, RefusesWhatTheLoaderWouldHangOrCrashOn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* problem;  // "" for a module the loader may take
  };
  const Case cases[] = {
      {"the real module", [](const fs::path& p) { fs::copy_file(VELMORA_MODULE, p); }, ""},
      {"cut inside its code", [&](const fs::path& p) { write_cut_module(p, 16384); }, "cut short"},
      {"cut inside the headers", [&](const fs::path& p) { write_cut_module(p, 100); }, "cut short"},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, "not a 64-bit ELF shared object"},
      {"a text", [](const fs::path& p) { std::ofstream{p} << "not a module\n"; },
       "not a 64-bit ELF shared object"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"missing", [](const fs::path&) {}, "No such file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path p = dir_ / ("module" + std::to_string(n++) + ".so");
    c.make(p);
    const std::string problem = module_file_problem(p.string());
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem)) << c.name;
      EXPECT_THAT(problem, HasSubstr(p.string())) << c.name;
    }
  }
}

// The program beside a truncated module or a named pipe of that name, started without
// arguments: one clear line and status 1, never a crash or a hang.
TEST_F(ModuleFileTest, TheProgramSaysSoAndEndsWithStatusOne) {
  const fs::path program = dir_ / "velmora";
  fs::copy_file(VELMORA_PROGRAM, program);
  for (const bool pipe : {false, true}) {
    const fs::path module = dir_ / "velmora-window.so";
    fs::remove(module);
    if (pipe) {
      ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0);
    } else {
      write_cut_module(module, 16384);
    }
    const fs::path err = dir_ / "stderr.txt";
    // `timeout` turns a hang into a failure instead of a stuck test.
    const std::string command = "QT_QPA_PLATFORM=offscreen timeout 20 " + program.string() + " 2>" +
                                err.string() + " </dev/null >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << pipe;
    EXPECT_EQ(WEXITSTATUS(status), 1) << pipe;
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr("velmora: cannot open the window (")) << pipe;
    EXPECT_THAT(text, HasSubstr(pipe ? "not a regular file" : "cut short")) << pipe;
  }
}

}  // namespace
}  // namespace app
