#include "support/program_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vantaris::test {

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  std::string pattern = (fs::temp_directory_path() / "vantaris-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory";
  }
  path_ = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

program_run run_vantaris(const fs::path& dir, std::optional<std::string_view> input) {
  // Standard streams go through files beside the scratch directory, so that
  // neither side can block on a full pipe.
  const scratch_dir streams;
  const fs::path in_path = streams.path() / "stdin";
  const fs::path out_path = streams.path() / "stdout";
  const fs::path err_path = streams.path() / "stderr";
  if (input) {
    std::ofstream(in_path, std::ios::binary) << *input;
  }

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    if (input) {
      const int in_fd = ::open(in_path.c_str(), O_RDONLY);
      ::dup2(in_fd, 0);
      ::close(in_fd);
    } else {
      ::close(0);
    }
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::close(out_fd);
    ::close(err_fd);
    ::execl(VANTARIS_EXECUTABLE, "vantaris", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  program_run run;
  int wait_status = 0;
  if (child < 0 || ::waitpid(child, &wait_status, 0) != child) {
    ADD_FAILURE() << "cannot run " << VANTARIS_EXECUTABLE;
    return run;
  }
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

std::string sha256_of_file(const fs::path& file) {
  // coreutils' sha256sum, present on every host the tests run on.
  const std::string command = "sha256sum '" + file.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run sha256sum";
    return {};
  }
  std::array<char, 65> digest{};
  const std::size_t got = std::fread(digest.data(), 1, 64, pipe);
  ::pclose(pipe);
  if (got != 64) {
    ADD_FAILURE() << "sha256sum gave no digest for " << file;
    return {};
  }
  return digest.data();
}

}  // namespace vantaris::test
