#pragma once
// Inside rt/ui only: the conversions between the runtime's notions and Qt's.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "rt/value/text.h"

class QWidget;

namespace rt::ui {

class Window;

inline QString toQ(const Text& t) { return QString::fromStdString(t.toUtf8()); }
// Characters the code page lacks become '?'; typed input is checked before it gets here.
inline Text fromQ(const QString& s) { return Text::fromUtf8(s.toStdString()); }
bool representable(const QString& s);
// Gives a top-level window a new modality. Qt takes it only when the window is shown anew; a window
// shown moments ago is first waited for until the display has mapped it (bounded): hidden and shown
// again before the window manager took its first map, it can stay unmapped for good.
void setShownModality(QWidget* w, Qt::WindowModality m, bool activate);
// The clipboard text an entry may paste: nothing for an empty clipboard, and nothing with the tone
// when it holds a character the code page lacks.
std::optional<QString> clipboardTextToPaste();

// Key codes. keyFromQt answers 0 for a key that carries nothing (a bare modifier) and -1 for a
// character the code page lacks.
int keyFromQt(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
struct QtKeyStroke {
  int key = 0;
  Qt::KeyboardModifiers mods;
  QString text;
};
std::optional<QtKeyStroke> keyToQt(int code);

// Colours: the 16-colour palette, system colours (negative) and RGB colours. nullopt: the
// widget's default; a transparent colour answers Qt::transparent.
std::optional<QColor> qtColor(long long n);
// "8.Arial kursiv", "12.COURIER NEW", "10.Times New Roman FETT" -> a font of the installed twins.
std::optional<QFont> qtFont(const Text& name);

// The window that a widget (or one of its inner widgets) belongs to.
Window* windowOfWidget(QObject* w);

// Key events sent while this counter is above zero pass the input filter untouched.
int& replayDepth();
// Above 0 while input from the display is being delivered.
int& arrivalDepth();

}  // namespace rt::ui
