// Whole runs under a fault forced at one chosen point by the tests' preload
// library: a pause before a run's first lock while another run works, a
// file system without unnamed files or hard links, a pause while a run
// holds every output under a tight limit on open files, and memory that
// runs out for good.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_support.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testutil::expect_same;
using testutil::leave;
using testutil::Left;
using testutil::read_file;
using testutil::run_in;
using testutil::run_two_at_once;
using testutil::RunResult;
using testutil::shell_quote;
using testutil::TempDir;
using testutil::torven_command;
using testutil::torven_under_file_limit;
using testutil::with_faults;
using testutil::write_file;
using Faults = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kNoPreload =
    "a preloaded library cannot come before AddressSanitizer's runtime";

// The message of a run that found an output taken by another run.
std::string taken(const std::string& output) {
  return "torven: " + output + ": another run is writing the file\n";
}

// The files of a folder, links followed, but those named in `inputs`.
std::map<std::string, std::string> outputs_of(const fs::path& dir,
                                              const std::vector<std::string>& inputs) {
  std::map<std::string, std::string> files = leave(dir, inputs.front(), {}).files;
  for (const std::string& input : inputs) files.erase(input);
  return files;
}

// The outputs of a run with `args` alone in a fresh folder that holds
// `inputs`, by name, with their bytes.
std::map<std::string, std::string> outputs_alone(const std::map<std::string, std::string>& inputs,
                                                 const std::vector<std::string>& args) {
  const TempDir dir;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : inputs) {
    write_file(dir.path() / name, bytes);
    names.push_back(name);
  }
  const RunResult r = testutil::run_torven(dir.path(), args, testutil::shipped_variant_dir());
  EXPECT_EQ(r.status, 0) << r.err;
  return outputs_of(dir.path(), names);
}

// The names in a folder that a run made for a moment beside an output.
std::vector<std::string> temporary_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".torven-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Starts a shell command in a child of its own, without waiting for it.
pid_t start(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Runs torven in `dir` with `args`, the shipped variant lists and `faults`
// preloaded, under a limit of `file_limit` open files when above 0. Where
// the faults pause the run, `meanwhile` is called and the run then goes on
// at once; a run that ends without pausing fails the test. What the run
// printed and its status.
RunResult run_pausing(const fs::path& dir, Faults faults, const std::vector<std::string>& args,
                      int file_limit, const std::function<void()>& meanwhile) {
  const TempDir printed;
  const std::string mark = printed.file("paused"), go = printed.file("go");
  faults.emplace_back("FAULT_PAUSE_MARK", mark);
  faults.emplace_back("FAULT_PAUSE_UNTIL", go);
  const std::string run =
      file_limit > 0 ? torven_under_file_limit(file_limit, args, with_faults(faults))
                     : "NUCLEIC_ACID_DIR=" + shell_quote(testutil::shipped_variant_dir()) + " " +
                           with_faults(faults) + "exec " + torven_command(args);
  const std::string at = shell_quote(printed.path().string());
  const pid_t pid = start("cd " + shell_quote(dir.string()) + " && (" + run + ") >" + at +
                          "/out 2>" + at + "/err </dev/null");
  RunResult r;
  if (pid <= 0) {
    ADD_FAILURE() << "the run could not be started";
    return r;
  }
  int status = -1;
  pid_t ended = 0;
  while (!fs::exists(mark) && (ended = ::waitpid(pid, &status, WNOHANG)) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (ended == 0) {
    meanwhile();
    write_file(go, "");
    ended = ::waitpid(pid, &status, 0);
  } else {
    ADD_FAILURE() << "the run ended before it paused";
  }
  r.status = ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(printed.file("out"));
  r.err = read_file(printed.file("err"));
  return r;
}

// Two runs over earlier outputs, the first paused before its first lock
// while the second, started 0.1 s later, runs whole: what the first does
// with each file (empty it or not, which times to put back) is read once it
// holds the file. Over nine empty outputs the folder ends as one run alone
// leaves it, never with records of both. Where truncating x.hlx is refused
// and x.hlx is missing, so that the second run creates it, the first run is
// refused at x.hlx after the second wrote everything: every file keeps the
// times the second gave it, not those the first saw before its lock.
TEST(FaultedRuns, ARunReadsAFileOnlyOnceItHoldsIt) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  // Two entries whose first outputs differ in length, the shorter first.
  const std::map<std::string, std::string> inputs = {
      {"x.cif", read_file(testutil::structure("1bna.cif"))},
      {"x.pdb", read_file(testutil::structure("5ugo.pdb"))}};
  const std::vector<std::string> cif = {"-CIF", "x.cif"}, pdb = {"x.pdb"};
  const std::map<std::string, std::string> of_cif = outputs_alone(inputs, cif),
                                           of_pdb = outputs_alone(inputs, pdb);
  ASSERT_EQ(of_cif.size(), 9u);
  ASSERT_LT(of_cif.at("x_pairing.csv").size(), of_pdb.at("x_pairing.csv").size());

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "truncating x.hlx refused" : "plain runs");
    const TempDir dir;
    for (const auto& [name, bytes] : inputs) write_file(dir.path() / name, bytes);
    const timespec long_ago[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    for (const auto& [name, bytes] : of_cif) {
      if (refused && name == "x.hlx") continue;  // missing, so the second run creates it
      write_file(dir.path() / name, refused ? "earlier\n" : "");
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / name).c_str(), long_ago, 0), 0);
    }
    Faults both;
    if (refused) both.emplace_back("FAULT_NO_TRUNCATE", "x.hlx");
    Faults first = both;
    first.emplace_back("FAULT_FLOCK_PAUSE_US", "400000");
    const std::vector<RunResult> runs =
        run_two_at_once(dir.path(), with_faults(first) + torven_command(cif),
                        with_faults(both) + torven_command(pdb), "0.1");
    for (const RunResult& r : runs) {
      if (r.status == 0) continue;
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.err == taken("x_pairing.csv") ||
                  (refused && r.err == "torven: x.hlx: cannot create the file for writing: "
                                       "Permission denied\n"))
          << r.err;
    }
    const std::map<std::string, std::string> left = outputs_of(dir.path(), {"x.cif", "x.pdb"});
    EXPECT_TRUE(left == of_cif || left == of_pdb) << "the folder is not as one run leaves it";
    for (const auto& [name, bytes] : left) {
      struct stat st;
      ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0);
      EXPECT_NE(st.st_mtim.tv_sec, long_ago[1].tv_sec) << name << " has the times of before";
    }
  }
}

// Where the file system makes no unnamed files, a created output is still
// this run's from before it has its name: made under a temporary name,
// locked and linked. A run that fails for a reason of its own (a limit on
// open files that it reaches at s.hlx), paused before its first lock,
// beside a plain run: the plain run ends with status 0 and the files of a
// run alone, or with status 2, the message that another run is writing the
// first output and no output left. Beside a run that fails too, paused at
// s.hlx, nothing is left. No temporary name is ever left.
TEST(FaultedRuns, WithoutUnnamedFilesTwoRunsStayApart) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  const std::string structure = read_file(testutil::structure("1bna.pdb"));
  const Left plain = run_in(TempDir().path(), "s.pdb", structure, {});
  ASSERT_EQ(plain.result.status, 0);
  const int limit = testutil::limit_that_stops_at_hlx(structure);
  ASSERT_GT(limit, 0) << "no limit on open files stops a run at s.hlx";
  const std::string stopped =
      "torven: s.hlx: cannot create the file for writing: Too many open files\n";
  const Faults no_unnamed = {{"FAULT_NO_TMPFILE", "1"}};
  const auto failing = [&](Faults faults) {
    faults.insert(faults.begin(), no_unnamed.begin(), no_unnamed.end());
    return "sh -c " + shell_quote(torven_under_file_limit(limit, {"s.pdb"}, with_faults(faults)));
  };

  for (const bool both_fail : {false, true}) {
    SCOPED_TRACE(both_fail ? "beside a run that fails at s.hlx" : "beside a plain run");
    for (int attempt = 0; attempt < 5; ++attempt) {
      SCOPED_TRACE(attempt);
      const TempDir dir;
      write_file(dir.path() / "s.pdb", structure);
      const std::string second = both_fail ? failing({{"FAULT_WRITE_PAUSE", "s.hlx:500000"}})
                                           : with_faults(no_unnamed) + torven_command({"s.pdb"});
      const std::vector<RunResult> runs =
          run_two_at_once(dir.path(), failing({{"FAULT_FLOCK_PAUSE_US", "300000"}}), second, "0.1");
      EXPECT_EQ(runs[0].status, 2);
      EXPECT_TRUE(runs[0].err == stopped || runs[0].err == taken("s_pairing.csv")) << runs[0].err;
      const Left left = leave(dir.path(), "s.pdb", runs[1]);
      if (runs[1].status == 0) {
        EXPECT_FALSE(both_fail);
        expect_same(plain, left);
      } else {
        EXPECT_EQ(runs[1].status, 2);
        EXPECT_TRUE(runs[1].err == (both_fail ? stopped : taken("s_pairing.csv"))) << runs[1].err;
        EXPECT_TRUE(left.files.empty()) << left.files.size() << " files are left";
      }
      EXPECT_EQ(temporary_names(dir.path()), std::vector<std::string>{});
    }
  }
}

// Without unnamed files, and without hard links as well, a run alone
// leaves what it leaves where the file system has both, and no temporary
// name.
TEST(FaultedRuns, WithoutUnnamedFilesOrLinksARunAloneIsThePlainOne) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  const std::string structure = read_file(testutil::structure("1ehz.pdb"));
  const Left plain = run_in(TempDir().path(), "s.pdb", structure, {"-HT"});
  ASSERT_EQ(plain.result.status, 0);
  const Faults cases[] = {{{"FAULT_NO_TMPFILE", "1"}},
                          {{"FAULT_NO_TMPFILE", "1"}, {"FAULT_NO_LINK", "1"}}};
  for (const Faults& faults : cases) {
    SCOPED_TRACE(faults.size() == 1 ? "no unnamed files" : "no unnamed files, no hard links");
    expect_same(plain, run_in(TempDir().path(), "s.pdb", structure, {"-HT"}, with_faults(faults)));
  }
}

// Where the file system has neither unnamed files nor hard links, a run
// creates an output under its name and locks it just after. Paused between
// the two at x_pairing.csv while a run of the other entry writes all nine
// outputs, the run holds a file that is no longer as it made it: it empties
// it before it writes, and ends with the files of a run alone; where it
// then fails (a limit on open files that it reaches at x.hlx), it leaves
// every file of the other run. Neither leaves a temporary name.
TEST(FaultedRuns, AFileCreatedUnderItsNameIsJudgedOnceLocked) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  // The paused run's first output is the shorter, so that records of both
  // would show.
  const std::map<std::string, std::string> inputs = {
      {"x.pdb", read_file(testutil::structure("1bna.pdb"))},
      {"x.cif", read_file(testutil::structure("5ugo.cif"))}};
  const std::vector<std::string> pdb = {"x.pdb"}, cif = {"-CIF", "x.cif"};
  const std::map<std::string, std::string> of_pdb = outputs_alone(inputs, pdb),
                                           of_cif = outputs_alone(inputs, cif);
  ASSERT_LT(of_pdb.at("x_pairing.csv").size(), of_cif.at("x_pairing.csv").size());
  const int limit = testutil::limit_that_stops_at_hlx(inputs.at("x.pdb"));
  ASSERT_GT(limit, 0) << "no limit on open files stops a run at s.hlx";
  const Faults no_links = {{"FAULT_NO_TMPFILE", "1"}, {"FAULT_NO_LINK", "1"}};
  struct Case {
    const char* what;
    int limit;  // on open files, 0 for none
    int status;
    std::string err;
    const std::map<std::string, std::string>& left;
  };
  const Case cases[] = {
      {"a run that completes", 0, 0, "", of_pdb},
      {"a run that fails at x.hlx", limit, 2,
       "torven: x.hlx: cannot create the file for writing: Too many open files\n", of_cif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    for (const auto& [name, bytes] : inputs) write_file(dir.path() / name, bytes);
    Faults paused = no_links;
    paused.emplace_back("FAULT_LOCK_PAUSE", "x_pairing.csv:10000000");
    RunResult other;
    const RunResult r = run_pausing(dir.path(), paused, pdb, c.limit, [&] {
      other = testutil::run_torven(dir.path(), cif, testutil::shipped_variant_dir(),
                                   testutil::launch_with_system, with_faults(no_links));
    });
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    testutil::expect_same_files(c.left, outputs_of(dir.path(), {"x.pdb", "x.cif"}));
    EXPECT_EQ(temporary_names(dir.path()), std::vector<std::string>{});
  }
}

// An output that a run creates has no name until the run holds its lock,
// so that no other run can take it in between: it is made unnamed, or
// where the file system makes no unnamed files, under a temporary name of
// the run's own, also where the output's name is as long as a name in a
// folder can be. Paused at its first lock, the run has no output yet and
// at most one temporary name; it then ends as a plain run and leaves no
// temporary name.
TEST(FaultedRuns, ACreatedOutputHasNoNameUntilItIsLocked) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  const std::string structure = read_file(testutil::structure("1bna.pdb"));
  struct Case {
    const char* what;
    std::string stem;
    bool unnamed;  // the file system makes unnamed files
  };
  // With this stem the longest output name, of _structure.csv, is 255 bytes.
  const std::string longest(241, 'x');
  const Case cases[] = {
      {"unnamed files", "s", true},
      {"no unnamed files", "s", false},
      {"no unnamed files, names of 255 bytes", longest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = c.stem + ".pdb";
    const Left plain = run_in(TempDir().path(), input, structure, {});
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    const TempDir dir;
    write_file(dir.path() / input, structure);
    Faults faults = {{"FAULT_FLOCK_PAUSE_US", "10000000"}};
    if (!c.unnamed) faults.emplace_back("FAULT_NO_TMPFILE", "1");
    const RunResult r = run_pausing(dir.path(), faults, {input}, 0, [&] {
      for (const torven::RunFiles::Output& output : torven::RunFiles::kOutputs)
        EXPECT_FALSE(fs::exists(dir.path() / (c.stem + std::string(output.suffix))))
            << output.suffix << " has its name before it is locked";
      EXPECT_EQ(temporary_names(dir.path()).size(), c.unnamed ? 0u : 1u);
    });
    expect_same(plain, leave(dir.path(), input, r));
  }
}

// Memory that runs out for good, from the K-th allocation after the run
// first opens an output on, for one K after another until the run has
// enough: the run ends with status 2 and its message naming the input,
// with all nine outputs or none, and no temporary name, where the file
// system makes unnamed files and where it does not.
TEST(FaultedRuns, RunningOutOfMemoryForGoodEndsWithStatus2) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  // A name too long to be held in place, so that naming the outputs
  // allocates.
  const std::string input = "a structure named at some length.pdb";
  const std::string structure = read_file(testutil::structure("1ehz.pdb"));
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "with unnamed files" : "without unnamed files");
    bool completed = false, none = false, all = false;
    for (long k = 1; k < 1000000 && !completed; k += k < 40 ? 1 : k / 2) {
      SCOPED_TRACE(k);
      Faults faults = {{"FAULT_MALLOC_FROM", std::to_string(k)}};
      if (!unnamed) faults.emplace_back("FAULT_NO_TMPFILE", "1");
      const Left left = run_in(TempDir().path(), input, structure, {"-HT"}, with_faults(faults));
      const std::size_t files = left.files.size();
      if (left.result.status == 0) {
        completed = true;
        EXPECT_EQ(files, 9u);
        continue;
      }
      ASSERT_EQ(left.result.status, 2) << left.result.err;
      EXPECT_EQ(left.result.err, "torven: " + input + ": not enough memory to finish the run\n");
      EXPECT_TRUE(files == 0 || files == 9) << files << " outputs are left";
      none = none || files == 0;
      all = all || files == 9;
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(none && all) << "memory never ran out while the outputs were opened, or after";
  }
}

// Under the tightest limit on open files that a run in a fresh folder gets
// through, and a few above it, every output stays this run's to the end:
// paused as it reads the report back, after .cor, .out, _pairing.csv and
// .nup are complete, the run holds the lock of all nine, and then ends with
// status 0.
TEST(FaultedRuns, EveryLockIsKeptToTheEndOfTheRun) {
  if (testutil::kAddressSanitizer) GTEST_SKIP() << kNoPreload;
  {
    const TempDir dir;
    write_file(dir.path() / "probe", "");
    const int fd = ::open((dir.path() / "probe").c_str(), O_RDONLY | O_CLOEXEC);
    const bool locks = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    if (!locks) GTEST_SKIP() << "the file system here has no locks";
  }
  const std::string structure = read_file(testutil::structure("1bna.pdb"));
  const int tightest = testutil::limit_that_stops_at_hlx(structure) + 1;
  ASSERT_GT(tightest, 1) << "no limit on open files stops a run at s.hlx";
  for (int limit = tightest; limit < tightest + 3; ++limit) {
    SCOPED_TRACE(limit);
    const TempDir dir;
    write_file(dir.path() / "s.pdb", structure);
    const auto every_output_held = [&] {
      for (const torven::RunFiles::Output& output : torven::RunFiles::kOutputs) {
        const std::string name = "s" + std::string(output.suffix);
        const int fd = ::open((dir.path() / name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
          ADD_FAILURE() << name << " is missing";
          continue;
        }
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << name << " is no longer held by the run";
        ::close(fd);
      }
    };
    const RunResult r = run_pausing(dir.path(), {{"FAULT_READ_PAUSE", "s.out:10000000"}},
                                    {"s.pdb"}, limit, every_output_held);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

}  // namespace
