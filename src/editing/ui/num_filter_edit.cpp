/*
 * Filters the text of a numeric box while it is typed, by asking whether further digits could
 * still bring it into the range. The validator calls a complete number in range acceptable, a
 * possible beginning of one intermediate, and refuses the rest. It asks the box for range and
 * decimals at each check, so a new SetRange needs no new validator.
 */
#include "editing/ui/num_filter_edit.h"

#include <QValidator>

#include <algorithm>
#include <cmath>

namespace lumidesk {

namespace {

struct NumberText {
    bool negative = false;
    QString integer;
    QString fraction;
    bool point = false;
};

// Splits a text of the allowed characters; false for anything else.
bool Split(const QString& text, int decimals, NumberText* out) {
    // out must be fresh: digits are appended and flags are set, but nothing is reset.
    QString body = text;
    if (body.startsWith(QLatin1Char('-'))) {
        out->negative = true;
        body.remove(0, 1);
    }
    for (QChar c : body) {
        // isDigit also accepts digits of other scripts; the second test keeps ASCII alone.
        if (c.isDigit() && c.unicode() < 128) {
            (out->point ? out->fraction : out->integer).append(c);
        } else if (c == QLatin1Char('.') && !out->point && decimals > 0) {
            out->point = true;
        } else {
            return false;
        }
    }
    // With one decimal, "1.2" passes and "1.25" fails.
    return out->fraction.size() <= decimals;
}

bool Intersects(double lo, double hi, double minimum, double maximum) {
    return lo <= maximum && hi >= minimum;
}

class FilterValidator : public QValidator {
public:
    explicit FilterValidator(CNumFilterEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        double v = 0;
        if (CNumFilterEdit::IsValidNumber(input, edit_->minimum(), edit_->maximum(), edit_->decimals(), &v))
            return Acceptable;
        return CNumFilterEdit::Accepts(input, edit_->minimum(), edit_->maximum(), edit_->decimals()) ? Intermediate
                                                                                                     : Invalid;
    }

private:
    CNumFilterEdit* edit_;
};

}  // namespace

CNumFilterEdit::CNumFilterEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new FilterValidator(this));
}

void CNumFilterEdit::SetRange(double minimum, double maximum, int decimals) {
    minimum_ = minimum;
    maximum_ = maximum;
    decimals_ = decimals < 0 ? 0 : decimals;
}

bool CNumFilterEdit::Accepts(const QString& text, double minimum, double maximum, int decimals) {
    NumberText n;
    if (!Split(text, decimals, &n)) return false;
    if (n.negative && minimum >= 0) return false;
    // An empty box, or a lone minus sign, can still become any number.
    if (n.integer.isEmpty() && !n.point) return true;
    // Which values can the text still become by typing more digits?
    auto reachable = [&](double lo, double hi) {
        // The bounds are magnitudes, so a minus sign mirrors and swaps them: 3 to 3.9 becomes -3.9
        // to -3.
        return n.negative ? Intersects(-hi, -lo, minimum, maximum) : Intersects(lo, hi, minimum, maximum);
    };
    if (n.point) {
        const QString digits = (n.integer.isEmpty() ? QStringLiteral("0") : n.integer) + QLatin1Char('.') + n.fraction;
        const double value = digits.toDouble();
        // The most that the decimals still free can add. With two decimals, "1." can reach 1.99
        // and "1.2" can reach 1.29; once both are typed the room is 0.
        const double room = std::pow(10.0, -static_cast<double>(n.fraction.size())) - std::pow(10.0, -decimals);
        return reachable(value, value + std::max(0.0, room));
    }
    const double fractionRoom = decimals > 0 ? 1.0 - std::pow(10.0, -decimals) : 0.0;
    const double base = n.integer.toDouble();
    const double limit = std::max(std::fabs(minimum), std::fabs(maximum));
    double scale = 1.0;
    // Each pass supposes one more digit. For a range of 10 to 200, "3" fails as 3 but passes as 30
    // to 39. For 100 to 120 it fails as 3, 30 to 39 and 300 to 399, then stops because 300 is
    // above the limit. A text of zeros does not grow past the limit, so the cap of 12 ends the
    // loop.
    for (int extra = 0; extra < 12; ++extra) {
        const double lo = base * scale;
        const double hi = lo + (scale - 1.0) + fractionRoom;
        if (reachable(lo, hi)) return true;
        if (lo > limit) break;
        scale *= 10.0;
    }
    return false;
}

bool CNumFilterEdit::IsValidNumber(const QString& text, double minimum, double maximum, int decimals,
                                   double* value) {
    NumberText n;
    if (!Split(text, decimals, &n) || n.integer.isEmpty()) return false;
    if (n.point && n.fraction.isEmpty()) return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Both ends of the range are allowed. The caller's value is written on success alone.
    if (!ok || v < minimum || v > maximum) return false;
    if (value) *value = v;
    return true;
}

void CNumFilterEdit::ShowNumber(double value) {
    // "%%.%df" builds the format: "%.0f", "%.1f", ...
    const QString format = QString::asprintf("%%.%df", decimals_);
    // asprintf writes a '.' whatever the user's locale, which is the point that Split accepts.
    setText(QString::asprintf(format.toLatin1().constData(), value));
}

bool CNumFilterEdit::Number(double* value) const {
    NumberText n;
    // Completeness is checked but not the range, so a number outside it is returned too;
    // HasValidNumber tests both.
    if (!Split(text(), decimals_, &n) || n.integer.isEmpty() || (n.point && n.fraction.isEmpty())) return false;
    bool ok = false;
    const double v = text().toDouble(&ok);
    if (ok && value) *value = v;
    return ok;
}

bool CNumFilterEdit::HasValidNumber() const {
    double v = 0;
    return IsValidNumber(text(), minimum_, maximum_, decimals_, &v);
}

void CNumFilterEdit::focusOutEvent(QFocusEvent* event) {
    // focusLost is sent even for an incomplete text, where QLineEdit holds back editingFinished.
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

}  // namespace lumidesk
