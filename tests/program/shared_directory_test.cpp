// A directory that others write in: another run, another program, another
// user. Whatever they do during a run, the run places its pair whole or says
// why not, never takes their files away, and follows no link another user may
// have planted to make it write where it should not.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/canon_dir.hpp"
#include "support/frozen_canon.hpp"
#include "support/privileges.hpp"
#include "support/program_runner.hpp"
#include "support/running_program.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::error_line;
using test::listing;
using test::lunar;
using test::run_vantaris;
using test::running_program;
using test::scratch_dir;
using test::solar;
using test::what_is_in;
using test::write_earlier_canon;
using test::write_file;

using test::new_pair;

void make_directory_at_solar(const fs::path& dir) {
  fs::create_directory(dir / solar);
  write_file(dir / solar / "user-file", "a user's file\n");
}

// While a full-span run computes, something else changes its directory: the
// run ends by placing its pair where nothing was put in its way, and
// otherwise by saying so, leaving what the other put there.
TEST(SharedDirectory, ChangesDuringTheRun) {
  struct change {
    const char* what;
    void (*prepare)(const fs::path& dir);
    void (*meanwhile)(const fs::path& dir);  // while the run is held
    int status = 1;
    std::string err{};
    std::map<std::string, listing> names{};  // by directory, "" the run's own
  };
  const auto another_run = [](const fs::path& dir) {
    const auto run = run_vantaris(dir, test::short_span_answers);
    EXPECT_EQ(run.status, 0) << run.err;
  };
  const change changes[] = {
      {.what = "another run over an empty directory finishes first",
       .prepare = [](const fs::path& /*dir*/) {},
       .meanwhile = another_run,
       .err = error_line("cannot create eclsolar.txt: File exists"),
       .names = {{"", new_pair}}},
      {.what = "another run over the earlier canon finishes first",
       .prepare = write_earlier_canon,
       .meanwhile = another_run,
       .err = error_line("cannot replace eclsolar.txt: Another file took its place during the run"),
       .names = {{"", new_pair}}},
      {.what = "a directory made at eclsolar.txt",
       .prepare = [](const fs::path& /*dir*/) {},
       .meanwhile = make_directory_at_solar,
       .err = error_line("cannot create eclsolar.txt: File exists"),
       .names = {{"", {{solar, "directory"}}}, {solar, {{"user-file", "other bytes"}}}}},
      {.what = "the earlier eclsolar.txt replaced by a directory",
       .prepare = write_earlier_canon,
       .meanwhile =
           [](const fs::path& dir) {
             fs::remove(dir / solar);
             make_directory_at_solar(dir);
           },
       .err = error_line("cannot replace eclsolar.txt: Another file took its place during the run"),
       .names = {{"", {{solar, "directory"}, {lunar, "earlier lunar"}}},
                 {solar, {{"user-file", "other bytes"}}}}},
      {.what = "the earlier eclsolar.txt removed",
       .prepare = write_earlier_canon,
       .meanwhile = [](const fs::path& dir) { fs::remove(dir / solar); },
       .err = error_line("cannot replace eclsolar.txt: It was removed during the run"),
       .names = {{"", {{lunar, "earlier lunar"}}}}},
      {.what = "the directory the links lead to renamed",
       .prepare =
           [](const fs::path& dir) {
             fs::create_directory(dir / "out");
             write_earlier_canon(dir / "out");
             fs::create_symlink("out/eclsolar.txt", dir / solar);
             fs::create_symlink("out/ecllunar.txt", dir / lunar);
           },
       .meanwhile = [](const fs::path& dir) { fs::rename(dir / "out", dir / "moved"); },
       .status = 0,
       .err = "",
       .names = {{"",
                  {{solar, "link to out/eclsolar.txt"},
                   {lunar, "link to out/ecllunar.txt"},
                   {"moved", "directory"}}},
                 {"moved", {{solar, "full solar"}, {lunar, "full lunar"}}}}},
  };
  if (!test::output_can_be_held()) {
    GTEST_SKIP() << "a run cannot be held midway here (no F_SETPIPE_SZ)";
  }
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    const scratch_dir dir;
    c.prepare(dir.path());
    // An output pipe that nobody reads holds the run midway.
    running_program program(dir.path(), {.output_capacity = 4096});
    program.give_input(test::full_span_answers);
    ASSERT_TRUE(program.wait_until_blocked());
    c.meanwhile(dir.path());
    const auto run = program.finish();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(test::without_letters(run.err), c.err);
    for (const auto& [where, names] : c.names) {
      EXPECT_EQ(what_is_in(dir.path() / where), names) << "in " << (where.empty() ? "." : where);
    }
  }
}

// shared/, a sticky directory that everyone may write (as /tmp), beside
// rootonly/, which only root may enter, holding secret.
class shared_and_root_only {
 public:
  shared_and_root_only() {
    fs::permissions(top_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::create_directory(shared());
    fs::permissions(shared(), fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(root_only());
    fs::permissions(root_only(), fs::perms::owner_all);
    write_file(root_only() / "secret", "root's secret\n");
    fs::permissions(root_only() / "secret", fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::path shared() const { return top_.path() / "shared"; }
  fs::path root_only() const { return top_.path() / "rootonly"; }

 private:
  scratch_dir top_;
};

// A root run in a sticky directory that everyone may write follows only the
// links of root and of the directory's owner, whatever the kernel's
// protected_symlinks says: another user's link is refused, at the name or on
// the way to it, and nothing it leads to is touched.
TEST(SharedDirectory, AnotherUsersLinkIsNotFollowed) {
  if (!test::real_root()) {
    GTEST_SKIP() << "another user's link: " << test::why_not_real_root();
  }
  struct planted_link {
    const char* name;  // in shared/
    const char* text;
    uid_t owner;
  };
  struct link_case {
    const char* what;
    std::vector<planted_link> links;
    uid_t shared_owner = 0;
    fs::perms shared_bits = fs::perms::all | fs::perms::sticky_bit;
    bool followed = false;  // else refused
    listing root_only{};    // rootonly/ after the run
  };
  const std::string refused =
      "cannot create eclsolar.txt: Another user's link in a shared directory";
  const listing untouched = {{"secret", "other bytes"}};
  const link_case cases[] = {
      {.what = "nobody's link to an existing root-only file",
       .links = {{solar, "../rootonly/secret", test::nobody}},
       .root_only = untouched},
      {.what = "nobody's link to a new name in a root-only directory",
       .links = {{solar, "../rootonly/planted", test::nobody}},
       .root_only = untouched},
      {.what = "nobody's link on the way, from root's own link",
       .links = {{"way", "../rootonly", test::nobody}, {solar, "way/planted", 0}},
       .root_only = untouched},
      {.what = "root's own link",
       .links = {{solar, "../rootonly/own", 0}},
       .followed = true,
       .root_only = {{"secret", "other bytes"}, {"own", "new solar"}}},
      {.what = "the link of the directory's owner",
       .links = {{solar, "../rootonly/planted", test::nobody}},
       .shared_owner = test::nobody,
       .followed = true,
       .root_only = {{"secret", "other bytes"}, {"planted", "new solar"}}},
      {.what = "nobody's link in a sticky directory that only its group may write",
       .links = {{solar, "../rootonly/planted", test::nobody}},
       .shared_bits = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                      fs::perms::others_exec | fs::perms::sticky_bit,
       .followed = true,
       .root_only = {{"secret", "other bytes"}, {"planted", "new solar"}}},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    const shared_and_root_only dirs;
    ASSERT_EQ(::chown(dirs.shared().c_str(), c.shared_owner, c.shared_owner), 0);
    fs::permissions(dirs.shared(), c.shared_bits);
    listing shared;
    for (const planted_link& l : c.links) {
      const fs::path name = dirs.shared() / l.name;
      fs::create_symlink(l.text, name);
      ASSERT_EQ(::lchown(name.c_str(), l.owner, l.owner), 0);
      shared.emplace(l.name, std::string("link to ") + l.text);
    }
    const auto run = run_vantaris(dirs.shared(), test::short_span_answers);
    if (c.followed) {
      EXPECT_EQ(run.status, 0) << run.err;
      shared.emplace(lunar, "new lunar");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, error_line(refused));
    }
    EXPECT_EQ(what_is_in(dirs.shared()), shared);
    EXPECT_EQ(what_is_in(dirs.root_only()), c.root_only);
    EXPECT_EQ(fs::status(dirs.root_only() / "secret").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
  }
}

// The same race as a hostile user runs it: nobody flips eclsolar.txt between
// a link into rootonly/ and nothing while root runs again and again. Each run
// places its canon in shared/ or refuses; none creates a file in rootonly/.
TEST(SharedDirectory, RacedLinkIsNeverFollowed) {
  if (!test::real_root()) {
    GTEST_SKIP() << "another user's raced link: " << test::why_not_real_root();
  }
  const shared_and_root_only dirs;
  const fs::path name = dirs.shared() / solar;
  const pid_t flipper = ::fork();
  if (flipper == 0) {
    if (!test::become_nobody()) {
      ::_exit(1);
    }
    for (;;) {
      // Either may fail: the name is then as the other left it, or taken.
      if (::symlink("../rootonly/planted", name.c_str()) == 0 || errno == EEXIST) {
        ::unlink(name.c_str());
      }
    }
  }
  ASSERT_GT(flipper, 0);
  struct stop {
    pid_t child;
    ~stop() {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  } stopped{flipper};

  const std::set<std::string> refusals = {
      error_line("cannot create eclsolar.txt: Another user's link in a shared directory"),
      error_line("cannot create eclsolar.txt: File exists"),
  };
  std::map<std::string, int> outcomes;
  for (int run_number = 1; run_number <= 200; ++run_number) {
    SCOPED_TRACE(testing::Message() << "run " << run_number);
    const auto run = run_vantaris(dirs.shared(), test::short_span_answers);
    if (run.status == 0) {
      ++outcomes["placed"];
      EXPECT_EQ(test::read_file(dirs.shared() / lunar), test::short_span_file(lunar));
    } else {
      ++outcomes[run.err];
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(refusals.contains(run.err)) << run.err;
    }
    ASSERT_EQ(what_is_in(dirs.root_only()), (listing{{"secret", "other bytes"}}));
    // Root's own files go, so that the name is free for the next round.
    for (const char* canon : {solar, lunar}) {
      if (fs::is_regular_file(fs::symlink_status(dirs.shared() / canon))) {
        EXPECT_EQ(test::read_file(dirs.shared() / canon), test::short_span_file(canon));
        fs::remove(dirs.shared() / canon);
      }
    }
    for (const std::string& left : test::names_in(dirs.shared())) {
      EXPECT_EQ(left, solar);  // nobody's link, or nothing
    }
  }
  for (const auto& [outcome, times] : outcomes) {
    const bool link = outcome.find("link") != std::string::npos;
    RecordProperty(outcome == "placed" ? "placed" : link ? "link_refused" : "name_taken", times);
  }
}

}  // namespace
}  // namespace vantaris
