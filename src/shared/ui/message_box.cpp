/*
 * Routes each request for a box through one process-wide pointer to an implementation, falling
 * back to a Qt message box when the pointer is null. The convenience functions choose the buttons
 * and either reduce the answer to a bool or drop it. A recorder puts itself behind the pointer for
 * its lifetime and replays queued answers, so code under test calls the same static functions as
 * the program.
 */
#include "shared/ui/message_box.h"

#include <QMessageBox>

namespace lumidesk {

namespace {

CQtMessageBox& QtBoxes() {
    static CQtMessageBox boxes;
    return boxes;
}

// Not owned: whoever installs an object must keep it alive until another one, or null, takes its
// place.
IMessageBox* g_implementation = nullptr;

QMessageBox::StandardButton ToQt(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The answer a box gives when it is closed without a button.
MessageAnswer EscapeAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    // Cancel is not among the buttons of a yes/no box, so closing it counts as No and AskYesNo
    // returns false.
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

}  // namespace

MessageAnswer CQtMessageBox::Show(QWidget* parent, const QString& text, MessageIcon icon,
                                  MessageButtons buttons, MessageAnswer defaultAnswer) {
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromLatin1(CMessageBox::kTitle));
    box.setText(text);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MessageButtons::Ok: set = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    // The default is applied only if the box has that button: a YesNo box shown with the declared
    // default Ok gets no explicit default here.
    if (set.testFlag(ToQt(defaultAnswer))) box.setDefaultButton(ToQt(defaultAnswer));
    const int chosen = box.exec();
    switch (chosen) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    // A result that is none of the four buttons is mapped to an answer that belongs to the offered
    // set.
    default: return EscapeAnswer(buttons);
    }
}

MessageAnswer CMessageBox::Show(QWidget* parent, const QString& text, MessageIcon icon,
                                MessageButtons buttons, MessageAnswer defaultAnswer) {
    return implementation()->Show(parent, text, icon, buttons, defaultAnswer);
}

void CMessageBox::Information(QWidget* parent, const QString& text) {
    Show(parent, text, MessageIcon::Information);
}

void CMessageBox::Warning(QWidget* parent, const QString& text) {
    Show(parent, text, MessageIcon::Warning);
}

void CMessageBox::Error(QWidget* parent, const QString& text) {
    Show(parent, text, MessageIcon::Error);
}

bool CMessageBox::AskYesNo(QWidget* parent, const QString& text, MessageIcon icon,
                           MessageAnswer defaultAnswer) {
    return Show(parent, text, icon, MessageButtons::YesNo, defaultAnswer) == MessageAnswer::Yes;
}

bool CMessageBox::AskOkCancel(QWidget* parent, const QString& text, MessageIcon icon,
                              MessageAnswer defaultAnswer) {
    return Show(parent, text, icon, MessageButtons::OkCancel, defaultAnswer) == MessageAnswer::Ok;
}

IMessageBox* CMessageBox::SetImplementation(IMessageBox* implementation) {
    // The raw pointer is returned, possibly null, so passing it back later restores exactly the
    // earlier state, the Qt fallback included.
    IMessageBox* previous = g_implementation;
    g_implementation = implementation;
    return previous;
}

IMessageBox* CMessageBox::implementation() {
    return g_implementation ? g_implementation : &QtBoxes();
}

CRecordingMessageBox::CRecordingMessageBox() {
    previous_ = CMessageBox::SetImplementation(this);
}

CRecordingMessageBox::~CRecordingMessageBox() {
    // Nested recorders must be destroyed in reverse order of construction: with A built before B,
    // B puts A back and then A puts back what preceded it.
    CMessageBox::SetImplementation(previous_);
}

MessageAnswer CRecordingMessageBox::Show(QWidget*, const QString& text, MessageIcon icon,
                                         MessageButtons buttons, MessageAnswer defaultAnswer) {
    // The box is recorded before an answer is picked, so boxes answered by default are listed too.
    // A queued answer is not checked against the buttons: a queued Ok makes AskYesNo return false.
    shown_.push_back({QString::fromLatin1(CMessageBox::kTitle), text, icon, buttons});
    if (answers_.empty()) return defaultAnswer;
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace lumidesk
