// Picture buttons show one of four pictures: disabled, pressed, hot (pointer
// over it or keyboard focus), normal.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

#include "shell/ui/image_ctrl_button.h"

using namespace lumidesk;

class TestImageCtrlButton : public QObject {
    Q_OBJECT
private slots:
    void looks() {
        QWidget window;
        CImageCtrlButton button(&window);
        button.SetCaptionPictures(QStringLiteral("Add"), 1, QSize(84, 26));
        // Away from where the pointer rests.
        window.resize(300, 300);
        button.setGeometry(150, 150, 84, 26);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button.sizeHint(), QSize(84, 26));
        button.clearFocus();   // the only focusable child took the focus
        QCOMPARE(button.look(), CImageCtrlButton::Look::Normal);
        button.setFocus();
        QCOMPARE(button.look(), CImageCtrlButton::Look::Hot);
        button.setDown(true);
        QCOMPARE(button.look(), CImageCtrlButton::Look::Pressed);
        button.setDown(false);
        button.setEnabled(false);
        QCOMPARE(button.look(), CImageCtrlButton::Look::Disabled);
        // Four different pictures.
        const QImage n = button.picture(CImageCtrlButton::Look::Normal);
        QVERIFY(n != button.picture(CImageCtrlButton::Look::Hot));
        QVERIFY(n != button.picture(CImageCtrlButton::Look::Pressed));
        QVERIFY(n != button.picture(CImageCtrlButton::Look::Disabled));
    }

    void longCaptionWidensThePicture() {
        // The German caption of "Add" does not fit 84 pixels beside the arrow.
        const QString caption = QStringLiteral("Hinzuf\u00fcgen");
        CImageCtrlButton button;
        button.SetCaptionPictures(caption, 1, QSize(84, 26));
        const int text = QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption);
        QVERIFY(button.sizeHint().width() >= text + 30);
        QCOMPARE(button.sizeHint().height(), 26);
        QCOMPARE(button.picture(CImageCtrlButton::Look::Normal).width(), button.sizeHint().width());
    }
};

QTEST_MAIN(TestImageCtrlButton)
#include "test_image_ctrl_button.moc"
