// The "Shooting Info" page, the fifth tab of the parameter panel: the file
// name and the shooting data recorded in the raw file, in columns, with a
// horizontal scroll bar when the columns are wider than the page.
#pragma once

#include <QStringList>

#include "editing/ui/page_base.h"

class QScrollBar;

namespace lumidesk {

class CExifInfoPage : public CPageBase {
    Q_OBJECT
public:
    explicit CExifInfoPage(QWidget* parent = nullptr);

    void OnImageChanged(int32_t fileId, const QString& path) override;
    void EnableControls(bool enable) override;

    // The lines shown (empty without an image).
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild(int32_t fileId, const QString& path);
    void UpdateScrollBar();
    QRect TextArea() const;

    QScrollBar* scroll_ = nullptr;
    QStringList lines_;
    int32_t fileId_ = 0;
    QString path_;
};

}  // namespace lumidesk
