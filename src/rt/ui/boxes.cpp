#include "rt/ui/boxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "rt/ui/dialog.h"
#include "rt/ui/internal.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

namespace {

std::vector<int> gTypedIntoNextBox;

// The letter a button answers to: the one after "&" in its caption.
QChar letterOf(const QString& caption) {
  const qsizetype amp = caption.indexOf(u'&');
  return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toUpper() : QChar();
}

// A box answers to its buttons' letters as German users type them: J for "Ja", N for "Nein", A
// for "Abbrechen", O for "OK", with or without Shift or Alt. Enter and Esc stay as they were.
class LetterBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const QString typed = e->text();
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      QChar letter = typed.size() == 1 && typed.at(0).isLetter() ? typed.at(0).toUpper() : QChar();
      if (letter.isNull() && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) letter = QChar(u'A' + (e->key() - Qt::Key_A));
      if (!letter.isNull())
        for (QAbstractButton* b : buttons())
          if (letterOf(b->text()) == letter) {
            b->click();
            return;
          }
    }
    QMessageBox::keyPressEvent(e);
  }
};

// A runtime key code as the keyboard gives it to a toolkit widget.
QKeyEvent* keyEventFor(int code) {
  const Qt::KeyboardModifiers mods = (code & key::Alt ? Qt::AltModifier : Qt::NoModifier) |
                                     (code & key::Shift ? Qt::ShiftModifier : Qt::NoModifier) |
                                     (code & key::Ctrl ? Qt::ControlModifier : Qt::NoModifier);
  const int bare = code & ~key::ModifierMask;
  if (bare == key::Enter) return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, mods, QStringLiteral("\r"));
  if (bare == key::Esc) return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, mods, QString(QChar(27)));
  const int c = bare >= key::Virtual ? bare - key::Virtual : bare;
  const QChar ch = QChar::fromLatin1(static_cast<char>(c));
  const int qk = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - u'A') : c;
  return new QKeyEvent(QEvent::KeyPress, qk, mods, mods & (Qt::AltModifier | Qt::ControlModifier) ? QString() : QString(ch));
}

class QtBoxes : public BoxService {
 public:
  int ask(const BoxRequest& r) override {
    ensureApplication();
    QWidget* parent = r.owner ? r.owner->widget() : nullptr;
    if (parent) parent = parent->window();
    LetterBox box(parent);
    box.setWindowTitle(toQ(r.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQ(r.text));
    if (!r.detail.empty()) box.setInformativeText(toQ(r.detail));
    switch (r.icon) {
      case mb::IconError: box.setIcon(QMessageBox::Critical); break;
      case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
      case mb::IconWarning: box.setIcon(QMessageBox::Warning); break;
      case mb::IconInfo: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int answer) {
      buttons.emplace_back(box.addButton(QString::fromUtf8(label), role), answer);
    };
    if (r.kind == BoxRequest::Alert) {
      // A caption's "~" marks its letter, as on the windows' buttons.
      for (std::size_t i = 0; i < r.captions.size(); ++i)
        buttons.emplace_back(box.addButton(toQ(r.captions[i]).replace(u'&', QStringLiteral("&&")).replace(u'~', u'&'),
                                           QMessageBox::AcceptRole),
                             static_cast<int>(i) + 1);
      // Esc leaves without a button.
      auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &box);
      QObject::connect(esc, &QShortcut::activated, &box, &QMessageBox::reject);
    } else if (r.kind == BoxRequest::Error) {
      add("&Abbrechen", QMessageBox::RejectRole, mb::ErrCancel);
      add("&Beenden", QMessageBox::DestructiveRole, mb::ErrQuit);
    } else {
      switch (r.buttons) {
        case mb::OkCancel: add("&OK", QMessageBox::AcceptRole, mb::AnsOk); add("&Abbrechen", QMessageBox::RejectRole, mb::AnsCancel); break;
        case mb::AbortRetryIgnore:
          add("&Abbruch", QMessageBox::RejectRole, mb::AnsAbort); add("&Wiederholen", QMessageBox::AcceptRole, mb::AnsRetry);
          add("&Ignorieren", QMessageBox::AcceptRole, mb::AnsIgnore); break;
        case mb::YesNoCancel:
          add("&Ja", QMessageBox::YesRole, mb::AnsYes); add("&Nein", QMessageBox::NoRole, mb::AnsNo);
          add("&Abbrechen", QMessageBox::RejectRole, mb::AnsCancel); break;
        case mb::YesNo: add("&Ja", QMessageBox::YesRole, mb::AnsYes); add("&Nein", QMessageBox::NoRole, mb::AnsNo); break;
        case mb::RetryCancel: add("&Wiederholen", QMessageBox::AcceptRole, mb::AnsRetry); add("&Abbrechen", QMessageBox::RejectRole, mb::AnsCancel); break;
        default: add("&OK", QMessageBox::AcceptRole, mb::AnsOk); break;
      }
    }
    const std::size_t d = static_cast<std::size_t>(std::max(1, r.defaultButton)) - 1;
    if (d < buttons.size()) box.setDefaultButton(static_cast<QPushButton*>(buttons[d].first));
    frameToolkitDialog(&box);
    // Keys typed into the box as soon as it is shown (a played script's keys), one after the
    // other while the box is still open.
    std::vector<int> keys = std::exchange(gTypedIntoNextBox, {});
    // A box the keys leave open is closed again: the caller learns that no key answered it.
    bool unanswered = false;
    std::function<void(std::size_t)> typeFrom = [&](std::size_t i) {
      if (!box.isVisible()) return;
      if (i >= keys.size()) {
        unanswered = true;
        box.reject();
        return;
      }
      QWidget* to = box.focusWidget() ? box.focusWidget() : &box;
      QCoreApplication::sendEvent(to, std::unique_ptr<QKeyEvent>(keyEventFor(keys[i])).get());
      QTimer::singleShot(0, &box, [&typeFrom, i] { typeFrom(i + 1); });
    };
    if (!keys.empty()) QTimer::singleShot(0, &box, [&typeFrom] { typeFrom(0); });
    // The window the user was in gets the keyboard back when the box closes: without a window
    // manager nobody else gives it, and keys meant for the next box would reach no window (or
    // an entry of it under the pointer).
    const QPointer<QWidget> windowBefore = QApplication::activeWindow();
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    // A box asked while a button of ours is held down (its press left an entry, and leaving it
    // asks): the release goes to the box's time, where no window behind it gets it. The click
    // counts when the box is answered, as a click whose release came first does; a refusal
    // cancels it with the rest of the pending input.
    QPointer<QAbstractButton> held;
    if (windowBefore && windowOfWidget(windowBefore))
      for (QAbstractButton* b : windowBefore->findChildren<QAbstractButton*>())
        if (b->isDown() && windowOfWidget(b)) held = b;
    box.exec();
    if (held) {
      held->setDown(false);
      if (held->isVisible() && held->isEnabled()) held->click();
    }
    const QWidget* modal = QApplication::activeModalWidget();
    if (windowBefore && windowBefore->isVisible() && (!modal || modal == windowBefore)) {
      windowBefore->activateWindow();
      if (focusBefore && focusBefore->isVisible() && focusBefore->window() == windowBefore)
        focusBefore->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (unanswered) return -1;
    for (const auto& [b, answer] : buttons)
      if (box.clickedButton() == b) return answer;
    // Closed without a button: Cancel where the box has one, else its only answer; an alert 0.
    if (r.kind == BoxRequest::Alert) return 0;
    if (r.kind == BoxRequest::Error) return mb::ErrCancel;
    return r.buttons == mb::Ok ? mb::AnsOk : r.buttons == mb::YesNo ? mb::AnsNo : mb::AnsCancel;
  }
};

std::mutex gBoxMutex;
std::shared_ptr<BoxService> gBoxes;

}  // namespace

std::shared_ptr<BoxService> setBoxService(std::shared_ptr<BoxService> s) {
  std::lock_guard lk(gBoxMutex);
  auto old = gBoxes;
  gBoxes = std::move(s);
  return old;
}

std::shared_ptr<BoxService> toolkitBoxes() { return std::make_shared<QtBoxes>(); }

void typeIntoNextBox(std::vector<int> keys) { gTypedIntoNextBox = std::move(keys); }

BoxService& boxService() {
  std::lock_guard lk(gBoxMutex);
  if (!gBoxes) gBoxes = std::make_shared<QtBoxes>();
  return *gBoxes;
}

int ScriptedBoxes::ask(const BoxRequest& r) {
  asked.push_back(r);
  if (answers.empty())
    throw Error(ErrorCode::Program, "unexpected box without a scripted answer", r.text.toUtf8());
  const int a = answers.front();
  answers.pop_front();
  return a;
}

int confirmBox(const WindowPtr& owner, const Text& text, const Text& title, int buttons, int icon, int defaultButton) {
  BoxRequest r;
  r.kind = BoxRequest::Confirm;
  r.owner = owner;
  r.text = text;
  r.title = title;
  r.buttons = buttons;
  r.icon = icon;
  r.defaultButton = defaultButton;
  return boxService().ask(r);
}

int alertBox(const Text& text, const std::vector<Text>& captions, const WindowPtr& owner) {
  BoxRequest r;
  r.kind = BoxRequest::Alert;
  r.owner = owner;
  r.text = text;
  r.captions = captions.empty() ? std::vector<Text>{Text("OK")} : captions;
  r.defaultButton = 1;
  const int a = boxService().ask(r);
  return a >= 0 && a <= static_cast<int>(r.captions.size()) ? a : 0;
}

void msgBox(const Text& text, const Text& title) {
  BoxRequest r;
  r.kind = BoxRequest::Message;
  r.text = text;
  r.title = title;
  r.buttons = mb::Ok;
  boxService().ask(r);
}

}  // namespace rt::ui
