// A numeric edit box: it takes only digits, a minus sign (when the range
// allows negative values) and, for a decimal box, one decimal point, and
// only while the text can still become a number within its range. A decimal
// box shows its value with its number of decimals.
#pragma once

#include <QLineEdit>

namespace lumidesk {

class CNumFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumFilterEdit(QWidget* parent = nullptr);

    // Range in the box's own units (for example -2.0 .. 2.0 EV) and the
    // number of decimals shown and accepted (0 for a whole-number box).
    void SetRange(double minimum, double maximum, int decimals = 0);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    int decimals() const { return decimals_; }

    // Shows a value with the box's decimals ("%.1f" for one decimal).
    void ShowNumber(double value);
    // The number the text holds; false for an incomplete text ("", "-", "1.").
    bool Number(double* value) const;
    // True when the text is a complete number within the range.
    bool HasValidNumber() const;

    // The filter: may the box hold this text?
    static bool Accepts(const QString& text, double minimum, double maximum, int decimals);
    // A complete number within the range.
    static bool IsValidNumber(const QString& text, double minimum, double maximum, int decimals, double* value);

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    double minimum_ = 0;
    double maximum_ = 100;
    int decimals_ = 0;
};

}  // namespace lumidesk
