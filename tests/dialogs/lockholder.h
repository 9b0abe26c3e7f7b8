#pragma once
// Another workstation: a child process that holds the lock of one record of a table (the byte at
// 1,000,000,000 + record number) until it is released or destroyed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sv::dialogs::test {

class LockHolder {
 public:
  LockHolder(const std::string& table, std::uint32_t recno) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(table.c_str(), O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 1000000000 + static_cast<off_t>(recno);
      fl.l_len = 1;
      char ok = (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0) ? '1' : '0';
      (void)!::write(up[1], &ok, 1);
      char c;
      (void)!::read(down[0], &c, 1);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char ok = '0';
    locked_ = ::read(up[0], &ok, 1) == 1 && ok == '1';
    ::close(up[0]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // The other workstation lets go and ends.
  void release() {
    if (release_ < 0) return;
    char c = 'x';
    (void)!::write(release_, &c, 1);
    ::close(release_);
    release_ = -1;
    int status;
    ::waitpid(pid_, &status, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace sv::dialogs::test
