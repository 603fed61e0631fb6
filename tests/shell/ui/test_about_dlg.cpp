// The About box closes with its button, a click on the picture or Escape.
#include <QPushButton>
#include <QTest>

#include "shell/ui/about_dlg.h"

using namespace lumidesk;

// Opens the About box once for each data row, dismisses it in that row's way and checks that it is
// hidden and what result it left. Qt Test pairs closes with closes_data by name, and QFETCH
// delivers the row's value. The button and the picture accept the dialog, Escape rejects it.
class TestAboutDlg : public QObject {
    Q_OBJECT
private slots:
    void closes_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("click on the picture") << 1;
        QTest::newRow("escape") << 2;
    }
    void closes() {
        QFETCH(int, how);
        CAboutDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("OK"));
        if (how == 0) dlg.okButton()->click();
        if (how == 1) QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        if (how == 2) QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), how == 2 ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAboutDlg)
#include "test_about_dlg.moc"
