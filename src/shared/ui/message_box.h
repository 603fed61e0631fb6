// The one way the desktop program shows a message box. Every box carries the
// application name "ORVEL Lumidesk" as its title and is modal.
//
// The boxes go through a replaceable implementation: the program uses Qt
// message boxes, tests install a CRecordingMessageBox that records each text
// and gives the answers the test queued, without showing anything.
#pragma once

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace lumidesk {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a message box implementation must do: show the text modally and
// return the button the user chose (closing the box counts as Cancel, or No
// for a yes/no box).
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon,
                               MessageButtons buttons, MessageAnswer defaultAnswer) = 0;
};

class CMessageBox {
public:
    static constexpr const char* kTitle = "ORVEL Lumidesk";

    // Shows a box through the installed implementation.
    static MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon,
                              MessageButtons buttons = MessageButtons::Ok,
                              MessageAnswer defaultAnswer = MessageAnswer::Ok);

    static void Information(QWidget* parent, const QString& text);
    static void Warning(QWidget* parent, const QString& text);
    static void Error(QWidget* parent, const QString& text);
    // Yes/No question; true for Yes.
    static bool AskYesNo(QWidget* parent, const QString& text,
                         MessageIcon icon = MessageIcon::Question,
                         MessageAnswer defaultAnswer = MessageAnswer::Yes);
    // OK/Cancel question; true for OK.
    static bool AskOkCancel(QWidget* parent, const QString& text,
                            MessageIcon icon = MessageIcon::Question,
                            MessageAnswer defaultAnswer = MessageAnswer::Ok);

    // Replaces the implementation (null restores the Qt one); returns the
    // previous one. The caller keeps ownership.
    static IMessageBox* SetImplementation(IMessageBox* implementation);
    static IMessageBox* implementation();
};

// The Qt implementation: a QMessageBox titled "ORVEL Lumidesk".
class CQtMessageBox : public IMessageBox {
public:
    MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon,
                       MessageButtons buttons, MessageAnswer defaultAnswer) override;
};

// Test implementation: records every box and answers from a queue. It
// installs itself on construction and restores the previous implementation
// on destruction. With an empty queue it answers the box's default.
class CRecordingMessageBox : public IMessageBox {
public:
    struct Shown {
        QString title;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    CRecordingMessageBox();
    ~CRecordingMessageBox() override;
    CRecordingMessageBox(const CRecordingMessageBox&) = delete;
    CRecordingMessageBox& operator=(const CRecordingMessageBox&) = delete;

    MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon,
                       MessageButtons buttons, MessageAnswer defaultAnswer) override;

    void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    void Clear() { shown_.clear(); answers_.clear(); }

private:
    IMessageBox* previous_ = nullptr;
    std::vector<Shown> shown_;
    std::deque<MessageAnswer> answers_;
};

}  // namespace lumidesk
