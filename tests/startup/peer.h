#pragma once
// The other workstation of the access tests: a forked process that opens the fixture table "t" of
// the default directory in a work area of its own and locks in it when told to.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "rt/db/db.h"

namespace sv::startup {

// The other workstation: a child process that works on the fixture table in a work area of its
// own when told to. Answers 'K' (done) or 'N' (refused).
class Peer {
 public:
  Peer() {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up_[0]);
      ::close(down_[1]);
      serve();
      ::_exit(0);
    }
    ::close(up_[1]);
    ::close(down_[0]);
  }
  ~Peer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // 'x' open exclusively, 's' open shared, 'l' lock record n, 'f' lock the file, 'u' release the
  // locks, 'c' close, 'o' can it open exclusively now (closed again at once)?
  char ask(char cmd, unsigned char n = 0) {
    char msg[2] = {cmd, static_cast<char>(n)};
    if (::write(down_[1], msg, 2) != 2) return 0;
    char c = 0;
    return ::read(up_[0], &c, 1) == 1 ? c : 0;
  }

 private:
  void serve() {
    rt::db::areas().select(200);  // never one of the parent's areas
    auto& wa = rt::db::areas().current();
    char msg[2];
    while (::read(down_[0], msg, 2) == 2) {
      bool ok = true;
      try {
        switch (msg[0]) {
          case 'x': ok = rt::db::useArea(false, "", "t", "", false); break;
          case 's': ok = rt::db::useArea(false, "", "t", "", true); break;
          case 'l':
            wa.goTo(static_cast<unsigned char>(msg[1]));
            ok = wa.rlock();
            break;
          case 'f': ok = wa.flock(); break;
          case 'u': wa.unlock(); break;
          case 'c': wa.close(); break;
          case 'o':
            ok = rt::db::useArea(false, "", "t", "", false);
            wa.close();
            break;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "peer: %s\n", e.what());
        ok = false;
      }
      char c = ok ? 'K' : 'N';
      if (::write(up_[1], &c, 1) != 1) break;
    }
  }
  pid_t pid_ = -1;
  int up_[2]{}, down_[2]{};
};

}  // namespace sv::startup
