#pragma once
// The pick lists of the article and series dialogs: ArtikelSuch (artikel.h), SerieSuch and
// ZeilenSuch (serie.h) share one frame here.
#include <functional>
#include <memory>

#include "dialogs/dialogff.h"
#include "rt/value/value.h"

namespace sv::invoices::suche {

enum class Kind { None, Text, Number };

struct Spec {
  rt::Text title;
  int pickArea = 0;                // browsed and searched
  int callerArea = 0;              // whose field numbers name the calling form's entries
  const char* textName = "";       // cSuchFeld prefixes, tested in this order
  const char* numberName = "";
  const char* textField = "";      // the field the text filter looks into (case-sensitive)
  rt::Text desc;                   // description and range of the list
  double from = 0, to = 0;
  std::function<std::shared_ptr<sv::dialogs::DialogFF>(const sv::dialogs::FormArgs&)> makeForm;
  // Positions the pick area for a number search (the key is trimmed and may be empty).
  std::function<void(const rt::Text& key)> seekNumber;
};

struct Outcome {
  Kind kind = Kind::None;
  bool escaped = false;
  bool atEnd = false;  // the pick area stood at end of file when the list ended
};

// Runs the list; the pick area is left on the picked record with the caller's area selected again
// and both areas' notifications still held (release() gives them back). Kind::None: nothing shown.
class PickRun {
 public:
  explicit PickRun(const Spec& spec);
  PickRun(const PickRun&) = delete;
  PickRun& operator=(const PickRun&) = delete;
  ~PickRun();
  Outcome run(const rt::Value& oDlg1, const rt::Value& cSuchFeld);
  // The caller's area selected, its notifications back; once.
  void release();
  int areaBefore() const { return areaBefore_; }
  std::uint32_t recordBefore() const { return recBefore_; }

 private:
  Spec spec_;
  int areaBefore_;
  std::uint32_t recBefore_ = 0;
  bool released_ = false;
};

// The text that the calling form's entry of the field shows; "" when there is none.
rt::Text entryText(const rt::Value& oDlg1, int fieldPos);
// The text of a search entry of the calling dialog (oSle0, oSle); "" when there is none.
rt::Text searchEntryText(const char* variable);

}  // namespace sv::invoices::suche
