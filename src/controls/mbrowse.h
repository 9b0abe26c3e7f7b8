#pragma once
// MBrowse: the browse of described dialogs over one work area in its current order. Its
// navigation blocks act on that area, whichever area is selected when they run, and select the
// previous one again. Field columns only read; editable columns (XbpGetColumn) switch the browse
// to the cell cursor, and each cell's highlight is then handed to its column.
#include <memory>

#include "rt/ui/browse.h"
#include "rt/value/text.h"

namespace sv::controls {

class MBrowse : public rt::ui::Browse {
 public:
  // INIT(oBrowseArea, oOwner, aPos, aSize, aPP, lVisible, nA).
  MBrowse(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner, rt::ui::Point pos, rt::ui::Size size,
          rt::ui::PresParams pp, bool visible, int area);
  static std::shared_ptr<MBrowse> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "MBrowse"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void configure();
  // Both answer oParent, the browse the column was added to.
  static std::shared_ptr<rt::ui::Browse> addColumns(const std::shared_ptr<rt::ui::Browse>& oParent,
                                                    const rt::Value& oOwner, int y, int nBreite,
                                                    const rt::Text& cTitel, int nA);
  // cVarR: the field or variable the cells show and write (by reference). The column's cargo is
  // FIELD_NAME of the current row under the alias "sv".
  static std::shared_ptr<rt::ui::Browse> addGetColumns(const std::shared_ptr<rt::ui::Browse>& oParent,
                                                       const rt::Value& oOwner, rt::RefPtr cVarR,
                                                       int nBreite, const rt::Text& cTitel, int nA);
  // The database notification: after a move (9) the browse is made stable; nothing else.
  void notify(int nEvent, const rt::Value& mp1, const rt::Value& mp2 = {});

  void hiliteRow(int row, bool on) override;
  // No visible record in the area's current order (the pointer then stands at its end).
  bool sourceEmpty() const override;
  // The base's drawing of a highlight, for the columns that take the highlight over.
  void drawHilite(int row, bool on) { Browse::hiliteRow(row, on); }
  void itemMarked(const rt::Value& mp1) override;
  void resize(rt::ui::Size oldSize, rt::ui::Size newSize) override;
  // The work area whose rows it shows.
  int area() const { return area_; }

 protected:
  void beforeDestroy() override;

 private:
  // Inside the browse's own navigation: the area's notifications of those moves are its own.
  std::shared_ptr<int> navigating_ = std::make_shared<int>(0);
  int area_ = 0;
};

// After an entry of the window wrote into the current record of work area `area` (0: the selected
// one): every list inside the window over that area reads the row it stands on again, so the list
// shows what the entries show.
void showWrittenRow(const rt::ui::WindowPtr& window, int area);

}  // namespace sv::controls
