#pragma once
// Stock and turnover of the article of an invoice line (art, work area 6), moved by a count of
// units (one unless a caller says otherwise) whatever the line's kind or quantity.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::cases {

enum class LineMove { Out, Back };
// Which turnover moves: both currencies (betrag into umsatz, betrageu into umsatzeu), or only the
// primary one (the line's field b_g names into the article's field u_z names).
enum class Turnover { Both, Primary };

// Out: a line going out (stock - count, quantity this year + count, turnover + the line's
// amount); Back: the reverse. The turnover fields are moved only where art and the line have
// them. The article is locked with Satzsp(owner) and released; a line whose key is empty or not
// in art moves nothing. The selected work area stays as it was.
void moveArticle(rt::db::WorkArea& line, LineMove move, const rt::Value& owner, double count = 1,
                 Turnover turnover = Turnover::Both);

// The turnover moves a save is going to make, added up before it writes anything: the first
// article whose turnover would leave its field, and the user's way on.
class TurnoverCheck {
 public:
  explicit TurnoverCheck(Turnover turnover) : turnover_(turnover) {}
  // The move moveArticle would make for the line's current record.
  void move(rt::db::WorkArea& line, LineMove move);
  // true when every turnover fits, or the user chose to begin the turnover of each article that
  // would not fit anew at 0,00 (done by the save's moveArticle, see RestartTurnovers); false when
  // the user keeps the turnover: nothing may be saved. owner: the window the question belongs to;
  // with: what moves the turnover ("mit dieser Rechnung"); notDone: what then does not happen
  // ("die Rechnung wird nicht gespeichert").
  bool confirm(const rt::Value& owner, const char* with, const char* notDone);
  // The articles the user chose to begin anew.
  std::set<std::string> restart() const;

 private:
  struct Running {
    double start = 0, now = 0, low = 0, high = 0;
    bool restart = false;
  };
  Turnover turnover_;
  std::map<std::pair<std::string, std::string>, Running> articles_;  // by the article's key and turnover field
};

// Holds, for one save, the articles whose turnover moveArticle begins anew at 0,00 (the first time
// it meets them); given up when it ends.
class RestartTurnovers {
 public:
  explicit RestartTurnovers(std::set<std::string> keys);
  ~RestartTurnovers();
  // A save tried again (its first try undone) begins them anew again.
  void again() const;
  RestartTurnovers(const RestartTurnovers&) = delete;
  RestartTurnovers& operator=(const RestartTurnovers&) = delete;

 private:
  std::set<std::string> keys_;
};

}  // namespace sv::cases
