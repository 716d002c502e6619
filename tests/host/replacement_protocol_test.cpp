// The replacement of a canon, in process, over a file system that fails any
// call at will: every call of a run, failed in turn, over an earlier canon
// and without one, on the host's own calls and on those of hosts that lack
// some (no exchange, no hard links, no rename that keeps its destination, an
// exchange that moves the earlier file aside as Windows' does). Whatever
// fails, the run says so, and the directory holds what its failures say and
// nothing else; and a table of cases that matter, each with its exact lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/canon_file.hpp"
#include "host/file_system.hpp"
#include "program/run.hpp"
#include "support/canon_dir.hpp"
#include "support/faulty_file_system.hpp"
#include "support/frozen_canon.hpp"
#include "support/host_capabilities.hpp"
#include "support/program_runner.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::earlier_lunar;
using test::earlier_solar;
using test::faulty_file_system;
using test::lunar;
using test::names_in;
using test::primitive;
using test::read_file;
using test::scratch_dir;
using test::short_span_file;
using test::solar;

std::error_code errc(std::errc e) { return std::make_error_code(e); }

// The bytes of a FILE* opened with tmpfile().
std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text += static_cast<char>(c);
  }
  std::fclose(file);
  return text;
}

// A failure of the run, as the output gave it, its texts copied.
struct seen_failure {
  canon_failure::step failed;
  std::string name;
  std::error_code reason;
  bool earlier_kept;
  std::string path;
};

struct in_process_run {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<seen_failure> failures;  // what begin() and finish() returned
};

// An output that passes everything to another and keeps what it returns.
class recording_output final : public canon_output {
 public:
  explicit recording_output(canon_output& real) : real_(real) {}
  std::optional<canon_failure> begin() override {
    std::optional<canon_failure> failure = real_.begin();
    if (failure) {
      keep(*failure);
    }
    return failure;
  }
  canon_sink& solar_file() override { return real_.solar_file(); }
  canon_sink& lunar_file() override { return real_.lunar_file(); }
  std::vector<canon_failure> finish() override {
    std::vector<canon_failure> failures = real_.finish();
    for (const canon_failure& failure : failures) {
      keep(failure);
    }
    return failures;
  }
  std::vector<seen_failure> seen;

 private:
  void keep(const canon_failure& f) {
    seen.push_back({f.failed, f.name != nullptr ? f.name : "", f.reason, f.earlier_kept,
                    f.path != nullptr ? f.path : ""});
  }
  canon_output& real_;
};

// The whole run, in dir, over files: the short span with header lines.
in_process_run run_over(host::file_system& files, const fs::path& dir) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fputs(test::short_span_answers, in);
  std::rewind(in);
  in_process_run run;
  {
    disk_canon_output disk(files);
    recording_output output(disk);
    run.status = run_canon(in, out, err, output);
    run.failures = std::move(output.seen);
  }
  std::fclose(in);
  run.out = contents(out);
  run.err = contents(err);
  fs::current_path(before);
  return run;
}

// The hosts whose calls are tried: this one, and this one without some.
enum class host_kind : std::uint8_t {
  native,
  without_exchange,           // EINVAL, as on a file system without renameat2's exchange
  without_exchange_or_links,  // ... and hard links refused (EPERM), as on FAT
  without_keeping_rename,     // ENOSYS for a rename that keeps its destination
  windows_exchange,           // the earlier file to the spare name, as ReplaceFileW
  portable,                   // neither exchange nor a rename that keeps: POSIX alone
};
constexpr host_kind all_hosts[] = {host_kind::native,
                                   host_kind::without_exchange,
                                   host_kind::without_exchange_or_links,
                                   host_kind::without_keeping_rename,
                                   host_kind::windows_exchange,
                                   host_kind::portable};

const char* name_of(host_kind h) {
  switch (h) {
    case host_kind::native:
      return "this host";
    case host_kind::without_exchange:
      return "no exchange";
    case host_kind::without_exchange_or_links:
      return "no exchange, no hard links";
    case host_kind::without_keeping_rename:
      return "no rename that keeps";
    case host_kind::windows_exchange:
      return "exchange as ReplaceFileW";
    case host_kind::portable:
      return "POSIX alone";
  }
  return "?";
}

void configure(faulty_file_system& files, host_kind h) {
  switch (h) {
    case host_kind::native:
      break;
    case host_kind::without_exchange:
      files.refuse(primitive::exchange, errc(std::errc::invalid_argument));
      break;
    case host_kind::without_exchange_or_links:
      files.refuse(primitive::exchange, errc(std::errc::invalid_argument));
      files.refuse(primitive::link, errc(std::errc::operation_not_permitted));
      break;
    case host_kind::without_keeping_rename:
      files.refuse_keeping_rename(errc(std::errc::function_not_supported));
      break;
    case host_kind::windows_exchange:
      files.exchange_to_spare();
      break;
    case host_kind::portable:
      files.refuse(primitive::exchange, errc(std::errc::function_not_supported));
      files.refuse_keeping_rename(errc(std::errc::function_not_supported));
      break;
  }
}

// What a run's failures say of the directory.
struct told {
  bool earlier_kept = false;                    // the earlier canon is as it was
  std::map<std::string, std::string> kept_as;   // canon name -> hidden name of its earlier file
  std::map<std::string, std::string> other_at;  // canon name -> hidden name of another's file
  bool failed = false;                          // the run failed, not only left something behind
  std::set<std::string> new_left;               // canon names whose new file stays, none before
  std::set<std::string> hidden_left;            // hidden names left
  std::map<std::string, std::string> twins;     // canon name -> hidden second name of its new file
  bool more_left = false;                       // more left than told
};

told read_failures(const std::vector<seen_failure>& failures) {
  told t;
  for (const seen_failure& f : failures) {
    switch (f.failed) {
      case canon_failure::step::not_put_back:
      case canon_failure::step::backup_left:
        t.kept_as[f.name] = f.path;
        break;
      case canon_failure::step::other_not_put_back:
        t.other_at[f.name] = f.path;
        break;
      case canon_failure::step::new_left:
        t.new_left.insert(f.name);
        break;
      case canon_failure::step::hidden_left:
        t.hidden_left.insert(f.path);
        break;
      case canon_failure::step::twin_left:
        t.twins[f.name] = f.path;
        break;
      case canon_failure::step::more_left:
        t.more_left = true;
        break;
      case canon_failure::step::create:
      case canon_failure::step::same_file:
      case canon_failure::step::write:
      case canon_failure::step::replace:
        t.failed = true;
        t.earlier_kept = t.earlier_kept || f.earlier_kept;
        break;
    }
  }
  return t;
}

// The promise, whatever failed: a success leaves the new pair and nothing
// else; a failure says so, leaves the earlier pair as it was (or nothing
// where there was none) except for what its lines name, and names every
// hidden file it leaves.
void expect_kept_promise(const in_process_run& run, const fs::path& dir, bool earlier) {
  const std::string solar_new = short_span_file(solar);
  const std::string lunar_new = short_span_file(lunar);
  if (run.status == 0) {
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with(" Done.\n"));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{solar, lunar}));
    EXPECT_TRUE(read_file(dir / solar) == solar_new);
    EXPECT_TRUE(read_file(dir / lunar) == lunar_new);
    return;
  }
  ASSERT_EQ(run.status, 1);
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.out.find("Done."), std::string::npos);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
            static_cast<std::ptrdiff_t>(run.failures.size()))
      << "one line for each failure";
  const told t = read_failures(run.failures);
  EXPECT_FALSE(t.more_left);
  EXPECT_FALSE(t.earlier_kept && !earlier) << "an earlier canon that never was is kept";
  std::set<std::string> expected;
  for (const auto& [name, earlier_bytes, new_bytes] :
       {std::tuple{solar, earlier_solar, solar_new}, {lunar, earlier_lunar, lunar_new}}) {
    SCOPED_TRACE(name);
    const auto kept = t.kept_as.find(name);
    const auto other = t.other_at.find(name);
    const auto twin = t.twins.find(name);
    if (twin != t.twins.end()) {
      expected.insert(twin->second);
      EXPECT_TRUE(read_file(dir / twin->second) == new_bytes);
    }
    if (kept != t.kept_as.end()) {
      // The new file took the name; the earlier one is where the line says.
      expected.insert(name);
      expected.insert(kept->second);
      EXPECT_TRUE(read_file(dir / name) == new_bytes);
      EXPECT_TRUE(read_file(dir / kept->second) == earlier_bytes);
      EXPECT_FALSE(t.earlier_kept);
    } else if (other != t.other_at.end()) {
      expected.insert(name);
      expected.insert(other->second);
      EXPECT_TRUE(read_file(dir / name) == new_bytes);
      EXPECT_FALSE(t.earlier_kept);
    } else if (t.new_left.contains(name) || !t.failed) {
      expected.insert(name);
      EXPECT_TRUE(read_file(dir / name) == new_bytes);
    } else if (earlier) {
      expected.insert(name);
      EXPECT_TRUE(read_file(dir / name) == earlier_bytes);
    }
  }
  expected.insert(t.hidden_left.begin(), t.hidden_left.end());
  EXPECT_EQ(names_in(dir), expected) << run.err;
}

// Errors tried on every call: a plain failure of the disk, and for each
// primitive the refusals a host or a file system gives.
std::vector<std::error_code> errors_for(primitive p) {
  std::vector<std::error_code> errors = {errc(std::errc::io_error)};
  switch (p) {
    case primitive::make_file:
    case primitive::name_file:
    case primitive::link:
      errors.push_back(errc(std::errc::file_exists));
      break;
    case primitive::exchange:
    case primitive::rename:
      errors.push_back(errc(std::errc::invalid_argument));
      errors.push_back(errc(std::errc::device_or_resource_busy));
      break;
    case primitive::remove:
      errors.push_back(errc(std::errc::operation_not_permitted));
      break;
    case primitive::sync:
      errors.push_back(errc(std::errc::invalid_argument));
      break;
    default:
      break;
  }
  return errors;
}

// Whether a failed call may leave the run a success: a refusal that a
// fallback or a retry answers, or a call that is only ever best effort.
bool may_be_answered(const test::recorded_call& call, std::error_code error) {
  if (error == std::errc::io_error) {
    return ((call.what == primitive::sync || call.what == primitive::close) &&
            (call.about == "directory" || call.about == "earlier file")) ||
           (call.what == primitive::identify && !call.about.starts_with("."));
  }
  return true;
}

TEST(ReplacementProtocol, EveryCallFailedInTurnKeepsThePromise) {
  for (const host_kind h : all_hosts) {
    for (const bool earlier : {true, false}) {
      // The calls of a run that fails nowhere.
      std::vector<test::recorded_call> calls;
      {
        const scratch_dir dir;
        if (earlier) {
          test::write_earlier_canon(dir.path());
        }
        faulty_file_system files(host::native_file_system());
        configure(files, h);
        const in_process_run run = run_over(files, dir.path());
        SCOPED_TRACE(testing::Message() << name_of(h) << (earlier ? ", over" : ", without")
                                        << " an earlier canon, nothing failed");
        ASSERT_EQ(run.status, 0) << run.err;
        expect_kept_promise(run, dir.path(), earlier);
        EXPECT_TRUE(files.placed_with_signals_held());
        EXPECT_EQ(files.open_handles(), 0U) << "every handle closed";
        calls = files.calls();
      }
      std::map<primitive, int> seen;
      for (const test::recorded_call& call : calls) {
        const int nth = ++seen[call.what];
        for (const std::error_code error : errors_for(call.what)) {
          SCOPED_TRACE(testing::Message()
                       << name_of(h) << (earlier ? ", over" : ", without") << " an earlier canon, "
                       << test::name_of(call.what) << " #" << nth << " (" << call.about
                       << ") failing with " << error.message());
          const scratch_dir dir;
          if (earlier) {
            test::write_earlier_canon(dir.path());
          }
          faulty_file_system files(host::native_file_system());
          configure(files, h);
          files.fail(call.what, nth, error);
          const in_process_run run = run_over(files, dir.path());
          expect_kept_promise(run, dir.path(), earlier);
          EXPECT_EQ(files.open_handles(), 0U) << "every handle closed";
          if (!may_be_answered(call, error)) {
            EXPECT_EQ(run.status, 1) << "a failure passed for a success";
          }
        }
      }
    }
  }
}

struct planned_fault {
  primitive what;
  int nth;
  std::errc error;
  int times = 1;
};

struct replacement_case {
  const char* what;
  host_kind host = host_kind::native;
  bool earlier = true;
  // Only with Linux's extras: files made without a name, the exchange, the
  // rename that keeps its destination.
  bool linux_extras = false;
  // Only without them: new files with hidden names from the start.
  bool named_files = false;
  std::vector<planned_fault> faults{};
  void (*prepare)(const fs::path& dir, faulty_file_system& files) = nullptr;
  int status = 1;
  std::string err{};  // its lines, each without "vantaris: "
  test::listing names{};
};

constexpr int always = 1 << 30;

void make_directory_at_solar_before(faulty_file_system& files, primitive what, const fs::path& dir,
                                    bool remove_earlier) {
  files.before(what, 1, [dir, remove_earlier] {
    if (remove_earlier) {
      fs::remove(dir / solar);
    }
    fs::create_directory(dir / solar);
  });
}

// Another program's file at eclsolar.txt, put there just before the nth call of what.
template <primitive what, int nth>
void another_file_at_solar_before(const fs::path& dir, faulty_file_system& files) {
  files.before(what, nth, [dir] {
    test::write_file(dir / "another", "another file\r\n");
    fs::rename(dir / "another", dir / solar);
  });
}

// Another program's file at the hidden name the first call of what is about.
template <primitive what>
void another_file_at_the_first_hidden_name(const fs::path& dir, faulty_file_system& files) {
  files.before(what, 1, [dir](const std::string& hidden) {
    test::write_file(dir / hidden, "another file\r\n");
  });
}

// A name of n two-byte characters ("é"), 2n bytes, between before and after.
std::string two_byte_name(int n, std::string_view before = "", std::string_view after = "") {
  std::string name(before);
  for (int i = 0; i < n; ++i) {
    name += "\xC3\xA9";
  }
  return name.append(after);
}

// eclsolar.txt and ecllunar.txt, links to canon.txt and CANON.TXT: two files
// of one size, with one modification time or two.
void names_one_but_for_case(const fs::path& dir, bool one_time) {
  test::write_file(dir / "canon.txt", earlier_solar);
  test::write_file(dir / "CANON.TXT", earlier_lunar);
  const fs::file_time_type time = fs::last_write_time(dir / "canon.txt");
  fs::last_write_time(dir / "CANON.TXT", one_time ? time : time - std::chrono::seconds(5));
  fs::create_symlink("canon.txt", dir / solar);
  fs::create_symlink("CANON.TXT", dir / lunar);
}

TEST(ReplacementProtocol, CasesThatMatter) {
  using p = primitive;
  const std::string kept = "; the earlier canon is kept";
  const replacement_case cases[] = {
      {.what = "fsync fails",
       .faults = {{p::sync, 1, std::errc::io_error}},
       .err = "error writing eclsolar.txt: Input/output error\n",
       .names = test::earlier_pair},
      {.what = "a file system that cannot fsync",
       .faults = {{p::sync, 1, std::errc::invalid_argument, always}},
       .status = 0,
       .names = test::new_pair},
      {.what = "the second exchange refused",
       .faults = {{p::exchange, 2, std::errc::device_or_resource_busy}},
       .err = "cannot replace ecllunar.txt: Device or resource busy" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "after a hard-link backup, the rename fails: the link goes",
       .host = host_kind::without_exchange,
       .faults = {{p::rename, 1, std::errc::io_error}},
       .err = "cannot replace eclsolar.txt: Input/output error" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "... and the link cannot go",
       .host = host_kind::without_exchange,
       .faults = {{p::rename, 1, std::errc::io_error}, {p::remove, 1, std::errc::io_error}},
       .err = "cannot replace eclsolar.txt: Input/output error" + kept +
              "\ncannot remove .eclsolar.txt.XXXXXX: Input/output error\n",
       .names = {{solar, "earlier solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "moved aside, the rename fails: put back",
       .host = host_kind::without_exchange_or_links,
       .faults = {{p::rename, 2, std::errc::io_error}},
       .err = "cannot replace eclsolar.txt: Input/output error" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "a backup that cannot be removed",
       .faults = {{p::remove, 1, std::errc::operation_not_permitted}},
       .err = "cannot remove the earlier eclsolar.txt, kept as .eclsolar.txt.XXXXXX: Operation not "
              "permitted\n",
       .names = {{solar, "new solar"},
                 {lunar, "new lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "an append-only directory, no earlier canon",
       .earlier = false,
       .faults = {{p::rename, 1, std::errc::operation_not_permitted, always},
                  {p::remove, 1, std::errc::operation_not_permitted, always}},
       .err = "cannot create eclsolar.txt: Operation not permitted\n"
              "cannot remove .eclsolar.txt.XXXXXX: Operation not permitted\n"
              "cannot remove .ecllunar.txt.XXXXXX: Operation not permitted\n",
       .names = {{".eclsolar.txt.XXXXXX", "new solar"}, {".ecllunar.txt.XXXXXX", "new lunar"}}},
      {.what = "an append-only directory over an earlier canon",
       .faults = {{p::exchange, 1, std::errc::operation_not_permitted, always},
                  {p::remove, 1, std::errc::operation_not_permitted, always}},
       .err = "cannot replace eclsolar.txt: Operation not permitted" + kept +
              "\ncannot remove .eclsolar.txt.XXXXXX: Operation not permitted\n"
              "cannot remove .ecllunar.txt.XXXXXX: Operation not permitted\n",
       .names = {{solar, "earlier solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "new solar"},
                 {".ecllunar.txt.XXXXXX", "new lunar"}}},
      {.what = "every hidden name taken",
       .earlier = false,
       .faults = {{p::make_file, 1, std::errc::file_exists, always}},
       .err = "cannot create eclsolar.txt: File exists\n",
       .names = {}},
      {.what = "every hidden name taken when the complete file is named",
       .earlier = false,
       .linux_extras = true,
       .faults = {{p::name_file, 1, std::errc::file_exists, always}},
       .err = "cannot create eclsolar.txt: File exists\ncannot create ecllunar.txt: File exists\n",
       .names = {}},
      {.what = "every hidden name taken when the complete file is named, over an earlier canon",
       .linux_extras = true,
       .faults = {{p::name_file, 1, std::errc::file_exists, always}},
       .err = "cannot replace eclsolar.txt: File exists" + kept +
              "\ncannot replace ecllunar.txt: File exists" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "another file took the earlier one's place, and cannot be put back",
       .linux_extras = true,
       .faults = {{p::exchange, 2, std::errc::io_error}},
       .prepare = another_file_at_solar_before<primitive::exchange, 1>,
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n"
              "cannot put back the file that took the place of eclsolar.txt: Input/output error; "
              "it is at .eclsolar.txt.XXXXXX\n",
       .names = {{solar, "new solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "other bytes"}}},
      {.what = "another file took the earlier one's place, and cannot be put back, as ReplaceFileW",
       .host = host_kind::windows_exchange,
       .faults = {{p::rename, 1, std::errc::io_error}},
       .prepare = another_file_at_solar_before<primitive::exchange, 1>,
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n"
              "cannot put back the file that took the place of eclsolar.txt: Input/output error; "
              "it is at .eclsolar.txt.XXXXXX\n",
       .names = {{solar, "new solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "other bytes"}}},
      {.what = "the second fails, and another file now stands at the first name: it stays",
       .earlier = false,
       .faults = {{p::rename, 2, std::errc::device_or_resource_busy}},
       .prepare = another_file_at_solar_before<primitive::rename, 2>,
       .err = "cannot create ecllunar.txt: Device or resource busy\n",
       .names = {{solar, "other bytes"}}},
      {.what = "the second fails, and another file now stands at the first name: the earlier "
               "one stays aside",
       .faults = {{p::exchange, 2, std::errc::device_or_resource_busy}},
       .prepare = another_file_at_solar_before<primitive::exchange, 2>,
       .err = "cannot replace ecllunar.txt: Device or resource busy\n"
              "cannot put the earlier eclsolar.txt back: Another file took its place during the "
              "run; it is kept as .eclsolar.txt.XXXXXX\n",
       .names = {{solar, "other bytes"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "the second fails, and another file now stands at the first name, POSIX alone",
       .host = host_kind::portable,
       .faults = {{p::rename, 2, std::errc::device_or_resource_busy}},
       .prepare = another_file_at_solar_before<primitive::rename, 2>,
       .err = "cannot replace ecllunar.txt: Device or resource busy\n"
              "cannot put the earlier eclsolar.txt back: Another file took its place during the "
              "run; it is kept as .eclsolar.txt.XXXXXX\n",
       .names = {{solar, "other bytes"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "a link to a name as long as a directory takes, nothing there yet",
       .earlier = false,
       .prepare =
           [](const fs::path& dir, faulty_file_system& /*files*/) {
             fs::create_symlink(std::string(255, 'n'), dir / solar);
           },
       .status = 0,
       .names = {{solar, "link to " + std::string(255, 'n')},
                 {std::string(255, 'n'), "new solar"},
                 {lunar, "new lunar"}}},
      {.what = "a link to an earlier file whose name is as long as a directory takes",
       .prepare =
           [](const fs::path& dir, faulty_file_system& /*files*/) {
             fs::rename(dir / solar, dir / std::string(250, 'n'));
             fs::create_symlink(std::string(250, 'n'), dir / solar);
           },
       .status = 0,
       .names = {{solar, "link to " + std::string(250, 'n')},
                 {std::string(250, 'n'), "new solar"},
                 {lunar, "new lunar"}}},
      {.what = "only an earlier lunar canon, its exchange refused, the new solar one not removed",
       .earlier = false,
       .linux_extras = true,
       .faults = {{p::exchange, 1, std::errc::device_or_resource_busy},
                  {p::remove, 1, std::errc::io_error}},
       .prepare =
           [](const fs::path& dir, faulty_file_system& /*files*/) {
             test::write_file(dir / lunar, earlier_lunar);
           },
       .err = "cannot replace ecllunar.txt: Device or resource busy\n"
              "cannot remove the new eclsolar.txt: Input/output error\n",
       .names = {{solar, "new solar"}, {lunar, "earlier lunar"}}},
      {.what = "the first hidden name taken when the complete file is named: another is tried",
       .linux_extras = true,
       .prepare = another_file_at_the_first_hidden_name<primitive::name_file>,
       .status = 0,
       .names = {{solar, "new solar"},
                 {lunar, "new lunar"},
                 {".eclsolar.txt.XXXXXX", "other bytes"}}},
      {.what = "a file at the hidden name the run picks first: another is tried",
       .host = host_kind::portable,
       .named_files = true,
       .prepare = another_file_at_the_first_hidden_name<primitive::make_file>,
       .status = 0,
       .names = {{solar, "new solar"},
                 {lunar, "new lunar"},
                 {".eclsolar.txt.XXXXXX", "other bytes"}}},
      {.what = "the earlier file replaced by another before its backup link: the identity tells",
       .host = host_kind::without_exchange,
       .prepare = another_file_at_solar_before<primitive::link, 1>,
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n",
       .names = {{solar, "other bytes"}, {lunar, "earlier lunar"}}},
      {.what = "POSIX alone, the hidden name of a linked file not removed: the link undone",
       .host = host_kind::portable,
       .earlier = false,
       .faults = {{p::remove, 1, std::errc::io_error}},
       .err = "cannot create eclsolar.txt: Input/output error\n",
       .names = {}},
      {.what = "a hidden file that cannot be removed after a failed placement stays, as told",
       .earlier = false,
       .faults = {{p::rename, 1, std::errc::device_or_resource_busy},
                  {p::remove, 1, std::errc::io_error}},
       .err = "cannot create eclsolar.txt: Device or resource busy\n"
              "cannot remove .eclsolar.txt.XXXXXX: Input/output error\n",
       .names = {{".eclsolar.txt.XXXXXX", "new solar"}}},
      {.what = "a hidden file that cannot be removed after a failed write stays, as told",
       .host = host_kind::portable,
       .named_files = true,
       .faults = {{p::write, 1, std::errc::io_error}, {p::remove, 1, std::errc::io_error}},
       .err = "error writing eclsolar.txt: Input/output error\n"
              "cannot remove .eclsolar.txt.XXXXXX: Input/output error\n",
       .names = {{solar, "earlier solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "empty"}}},
      {.what = "POSIX alone, only an earlier lunar canon: the solar one, in by a second name that "
               "stays, is undone when the lunar one fails",
       .host = host_kind::portable,
       .earlier = false,
       // The solar rename that keeps refused, its link, the removal of its
       // hidden name failing and that of the link, its undo, too; the lunar
       // backup link, its rename failing.
       .faults = {{p::remove, 1, std::errc::io_error, 2},
                  {p::rename, 2, std::errc::device_or_resource_busy}},
       .prepare =
           [](const fs::path& dir, faulty_file_system& /*files*/) {
             test::write_file(dir / lunar, earlier_lunar);
           },
       .err = "cannot replace ecllunar.txt: Device or resource busy" + kept +
              "\ncannot remove .eclsolar.txt.XXXXXX: Input/output error\n",
       .names = {{lunar, "earlier lunar"}, {".eclsolar.txt.XXXXXX", "new solar"}}},
      {.what = "an append-only directory on POSIX alone: in place, each under a second name",
       .host = host_kind::portable,
       .earlier = false,
       .faults = {{p::remove, 1, std::errc::operation_not_permitted, always}},
       .err = "cannot remove .eclsolar.txt.XXXXXX, a second name of the new eclsolar.txt: "
              "Operation not permitted\n"
              "cannot remove .ecllunar.txt.XXXXXX, a second name of the new ecllunar.txt: "
              "Operation not permitted\n",
       .names = {{solar, "new solar"},
                 {lunar, "new lunar"},
                 {".eclsolar.txt.XXXXXX", "new solar"},
                 {".ecllunar.txt.XXXXXX", "new lunar"}}},
      {.what = "the second fails, and the first cannot be put back",
       .host = host_kind::without_exchange,
       .faults = {{p::rename, 2, std::errc::device_or_resource_busy},
                  {p::rename, 3, std::errc::io_error}},
       .err = "cannot replace ecllunar.txt: Device or resource busy\n"
              "cannot put the earlier eclsolar.txt back: Input/output error; it is kept as "
              ".eclsolar.txt.XXXXXX\n",
       .names = {{solar, "new solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "the second name taken meanwhile",
       .earlier = false,
       .faults = {{p::rename, 2, std::errc::file_exists}},
       .err = "cannot create ecllunar.txt: File exists\n",
       .names = {}},
      {.what = "the second fails, and the first new one cannot be removed",
       .host = host_kind::without_keeping_rename,
       .earlier = false,
       // Each placement: the rename that keeps refused, links refused, a plain rename.
       .faults = {{p::link, 1, std::errc::operation_not_permitted, always},
                  {p::rename, 4, std::errc::io_error},
                  {p::remove, 1, std::errc::io_error}},
       .err = "cannot create ecllunar.txt: Input/output error\n"
              "cannot remove the new eclsolar.txt: Input/output error\n",
       .names = {{solar, "new solar"}}},
      {.what = "a directory made at the name, over an earlier canon",
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             make_directory_at_solar_before(files, p::exchange, dir, true);
           },
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n",
       .names = {{solar, "directory"}, {lunar, "earlier lunar"}}},
      {.what = "the earlier file removed during the run",
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             files.before(p::exchange, 1, [dir] { fs::remove(dir / solar); });
           },
       .err = "cannot replace eclsolar.txt: It was removed during the run\n",
       .names = {{lunar, "earlier lunar"}}},
      {.what = "the earlier file removed during the run, moved aside",
       .host = host_kind::without_exchange_or_links,
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             files.before(p::exchange, 1, [dir] { fs::remove(dir / solar); });
           },
       .err = "cannot replace eclsolar.txt: It was removed during the run\n",
       .names = {{lunar, "earlier lunar"}}},
      {.what = "a directory made at the name",
       .earlier = false,
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             make_directory_at_solar_before(files, p::rename, dir, false);
           },
       .err = "cannot create eclsolar.txt: File exists\n",
       .names = {{solar, "directory"}}},
      {.what = "another file put at the name, exchanged as by ReplaceFileW",
       .host = host_kind::windows_exchange,
       .prepare = another_file_at_solar_before<primitive::exchange, 1>,
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n",
       .names = {{solar, "other bytes"}, {lunar, "earlier lunar"}}},
      {.what = "the second refused, exchanged as by ReplaceFileW",
       .host = host_kind::windows_exchange,
       .faults = {{p::exchange, 2, std::errc::device_or_resource_busy}},
       .err = "cannot replace ecllunar.txt: Device or resource busy" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "a hard link refused for an earlier file at its most links: moved aside instead",
       .host = host_kind::without_exchange,
       .faults = {{p::link, 1, std::errc::too_many_links, always}},
       .status = 0,
       .names = test::new_pair},
      {.what = "the second fails, and another program removed the first new one meanwhile",
       .earlier = false,
       .faults = {{p::rename, 2, std::errc::device_or_resource_busy}},
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             files.before(p::rename, 2, [dir] { fs::remove(dir / solar); });
           },
       .err = "cannot create ecllunar.txt: Device or resource busy\n",
       .names = {}},
      {.what = "ReplaceFileW failing midway and undoing it",
       .host = host_kind::windows_exchange,
       .prepare =
           [](const fs::path& /*dir*/, faulty_file_system& files) {
             files.fail_exchange_midway(errc(std::errc::io_error), false);
           },
       .err = "cannot replace eclsolar.txt: Input/output error" + kept + "\n",
       .names = test::earlier_pair},
      {.what = "ReplaceFileW failing midway, its undo too: the earlier file at the spare name",
       .host = host_kind::windows_exchange,
       .prepare =
           [](const fs::path& /*dir*/, faulty_file_system& files) {
             files.fail_exchange_midway(errc(std::errc::io_error), true);
           },
       .err = "cannot replace eclsolar.txt: Input/output error\n"
              "cannot put the earlier eclsolar.txt back: Input/output error; it is kept as "
              ".eclsolar.txt.XXXXXX\n",
       .names = {{lunar, "earlier lunar"}, {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "a link to an earlier file named in two-byte characters, as long as a directory "
               "takes: its hidden name keeps whole ones",
       .faults = {{p::remove, 1, std::errc::operation_not_permitted}},
       .prepare =
           [](const fs::path& dir, faulty_file_system& /*files*/) {
             fs::rename(dir / solar, dir / two_byte_name(125));
             fs::create_symlink(two_byte_name(125), dir / solar);
           },
       .err = two_byte_name(123, "cannot remove the earlier eclsolar.txt, kept as .",
                            ".XXXXXX: Operation not permitted\n"),
       .names = {{solar, two_byte_name(125, "link to ")},
                 {two_byte_name(125), "new solar"},
                 {lunar, "new lunar"},
                 {two_byte_name(123, ".", ".XXXXXX"), "earlier solar"}}},
      {.what = "two files whose names differ in case only, of one size but not one time",
       .earlier = false,
       .prepare = [](const fs::path& dir,
                     faulty_file_system& /*files*/) { names_one_but_for_case(dir, false); },
       .status = 0,
       .names = {{solar, "link to canon.txt"},
                 {lunar, "link to CANON.TXT"},
                 {"canon.txt", "new solar"},
                 {"CANON.TXT", "new lunar"}}},
      {.what = "two files whose names differ in case only, of one size and time: taken for one",
       .earlier = false,
       .prepare = [](const fs::path& dir,
                     faulty_file_system& /*files*/) { names_one_but_for_case(dir, true); },
       .err = "eclsolar.txt and ecllunar.txt are the same file\n",
       .names = {{solar, "link to canon.txt"},
                 {lunar, "link to CANON.TXT"},
                 {"canon.txt", "earlier solar"},
                 {"CANON.TXT", "earlier lunar"}}},
      {.what = "moved aside, but what went aside was another program's file: it goes back",
       .host = host_kind::without_exchange_or_links,
       .prepare = another_file_at_solar_before<primitive::rename, 1>,
       .err = "cannot replace eclsolar.txt: Another file took its place during the run\n",
       .names = {{solar, "other bytes"}, {lunar, "earlier lunar"}}},
      {.what = "POSIX alone, the first new file removed meanwhile: the earlier one goes back into "
               "the free name by a link whose hidden name stays",
       .host = host_kind::portable,
       .faults = {{p::rename, 2, std::errc::device_or_resource_busy},
                  {p::remove, 2, std::errc::io_error, 2}},
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             files.before(p::rename, 2, [dir] { fs::remove(dir / solar); });
           },
       .err = "cannot replace ecllunar.txt: Device or resource busy" + kept +
              "\ncannot remove .eclsolar.txt.XXXXXX: Input/output error\n",
       .names = {{solar, "earlier solar"},
                 {lunar, "earlier lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"}}},
      {.what = "the second new file cannot be made: the first goes",
       .faults = {{p::make_file, 2, std::errc::permission_denied}},
       .err = "cannot create ecllunar.txt: Permission denied\n",
       .names = test::earlier_pair},
      {.what = "one name for two on a file system that ignores case",
       .earlier = false,
       .prepare =
           [](const fs::path& dir, faulty_file_system& files) {
             files.ignore_case();
             fs::create_symlink("canon.txt", dir / solar);
             fs::create_symlink("CANON.TXT", dir / lunar);
           },
       .err = "eclsolar.txt and ecllunar.txt are the same file\n",
       .names = {{solar, "link to canon.txt"}, {lunar, "link to CANON.TXT"}}},
  };
  for (const replacement_case& c : cases) {
    if ((c.linux_extras && !test::linux_extras) || (c.named_files && test::linux_extras)) {
      continue;
    }
    SCOPED_TRACE(testing::Message() << c.what << " (" << name_of(c.host) << ")");
    const scratch_dir dir;
    if (c.earlier) {
      test::write_earlier_canon(dir.path());
    }
    faulty_file_system files(host::native_file_system());
    configure(files, c.host);
    for (const planned_fault& f : c.faults) {
      files.fail(f.what, f.nth, errc(f.error), f.times);
    }
    if (c.prepare != nullptr) {
      c.prepare(dir.path(), files);
    }
    const in_process_run run = run_over(files, dir.path());
    EXPECT_EQ(run.status, c.status);
    std::string lines = c.err;
    for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) {
      lines.insert(at, "vantaris: ");
      at += 10;
    }
    EXPECT_EQ(test::without_letters(run.err), lines);
    EXPECT_EQ(test::what_is_in(dir.path()), c.names);
    EXPECT_EQ(files.open_handles(), 0U) << "every handle closed";
  }
}

// Where an earlier canon is at stake (both files, or one), both new files are
// on the disk before either takes a name of the earlier ones, and the
// directory's names after both are in place; in a fresh directory, no time
// is spent on it.
TEST(ReplacementProtocol, NewFilesReachTheDiskBeforeTheirPlaceOnlyOverAnEarlierCanon) {
  struct sync_case {
    const char* what;
    bool solar_earlier;
    bool lunar_earlier;
  };
  const sync_case cases[] = {{"over an earlier canon", true, true},
                             {"over an earlier lunar file alone", false, true},
                             {"over an earlier solar file alone", true, false},
                             {"without one", false, false}};
  for (const sync_case& c : cases) {
    SCOPED_TRACE(c.what);
    const scratch_dir dir;
    if (c.solar_earlier) {
      test::write_file(dir.path() / solar, earlier_solar);
    }
    if (c.lunar_earlier) {
      test::write_file(dir.path() / lunar, earlier_lunar);
    }
    faulty_file_system files(host::native_file_system());
    ASSERT_EQ(run_over(files, dir.path()).status, 0);
    int file_syncs_before_placing = 0;
    int file_syncs = 0;
    int directory_syncs_after_placing = 0;
    int directory_syncs = 0;
    bool placing = false;
    for (const test::recorded_call& call : files.calls()) {
      placing = placing || call.what == primitive::exchange || call.what == primitive::rename;
      if (call.what == primitive::sync && call.about == "file") {
        ++file_syncs;
        file_syncs_before_placing += placing ? 0 : 1;
      }
      if (call.what == primitive::sync && call.about == "directory") {
        ++directory_syncs;
        directory_syncs_after_placing += placing ? 1 : 0;
      }
    }
    const bool earlier = c.solar_earlier || c.lunar_earlier;
    EXPECT_EQ(file_syncs_before_placing, earlier ? 2 : 0);
    EXPECT_EQ(file_syncs, file_syncs_before_placing);
    EXPECT_EQ(directory_syncs_after_placing, earlier ? 2 : 0);  // each file's directory
    EXPECT_EQ(directory_syncs, directory_syncs_after_placing);
  }
}

// A signal that ends the process, come while the pair goes in, waits until
// both files are in place: delivered neither between the two placements nor
// before the earlier files are dropped.
volatile std::sig_atomic_t delivered = 0;
extern "C" void note_delivery(int /*signal*/) { delivered = 1; }

TEST(ReplacementProtocol, SignalsWaitUntilThePairIsInPlace) {
  for (const int signal : {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM}) {
    for (const int at_exchange : {1, 2}) {
      SCOPED_TRACE(testing::Message() << strsignal(signal) << " at exchange #" << at_exchange);
      struct sigaction noting {};
      struct sigaction before {};
      noting.sa_handler = note_delivery;
      sigemptyset(&noting.sa_mask);
      ASSERT_EQ(::sigaction(signal, &noting, &before), 0);
      delivered = 0;
      const scratch_dir dir;
      test::write_earlier_canon(dir.path());
      faulty_file_system files(host::native_file_system());
      bool early = false;
      files.before(primitive::exchange, at_exchange, [signal] { ::raise(signal); });
      files.before(primitive::exchange, 2, [&early] { early = early || delivered != 0; });
      files.before(primitive::remove, 2, [&early] { early = early || delivered != 0; });
      const in_process_run run = run_over(files, dir.path());
      ::sigaction(signal, &before, nullptr);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_FALSE(early);
      EXPECT_EQ(delivered, 1);
      EXPECT_TRUE(files.placed_with_signals_held());
    }
  }
}

}  // namespace
}  // namespace vantaris
