// The progress dialog of the preview's row-by-row development.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "batch/ui/progress_dlg.h"

using namespace lumidesk;

class ProgressDlgTest : public QObject {
    Q_OBJECT

private slots:
    void percentOfThePosition() {
        // Percentages are cut, not rounded: 3 of 7 is 42.8 and gives 42, and 2023 of 2024 gives
        // 99, so 100 appears only at the end. The minimum is subtracted first, so 6 in 5 to 15
        // gives 10. An empty range gives 100 and avoids a division by zero.
        const struct { int position, min, max, percent; } cases[] = {
            {0, 0, 10, 0}, {5, 0, 10, 50}, {10, 0, 10, 100}, {3, 0, 7, 42}, {7, 0, 7, 100},
            {6, 5, 15, 10}, {15, 5, 15, 100}, {1, 0, 0, 100}, {2024, 0, 2024, 100}, {2023, 0, 2024, 99},
        };
        for (const auto& c : cases) QCOMPARE(CProgressDlg::Percent(c.position, c.min, c.max), c.percent);
    }

    void labelChangesOnlyAtMultiplesOfFive() {
        CProgressDlg dialog(nullptr);
        dialog.SetRange(0, 7);
        // 0, 14, 28, 42, 57, 71, 85, 100 percent.
        const char* expected[8] = {"0%", "0%", "0%", "0%", "0%", "0%", "85%", "100%"};
        for (int position = 0; position <= 7; ++position) {
            // The label keeps its old text at 14, 28, 42, 57 and 71 percent, since none is a
            // multiple of five. The bar still follows every step.
            dialog.Step(position);
            QCOMPARE(dialog.labelText(), QString::fromLatin1(expected[position]));
            QCOMPARE(dialog.bar()->value(), position);
        }
        CProgressDlg twenty(nullptr);
        twenty.SetRange(0, 20);
        twenty.Step(1);
        QCOMPARE(twenty.labelText(), QStringLiteral("5%"));
    }

    void textsAndCancel() {
        QWidget parent;
        parent.show();
        // Held by pointer so the dialog can be destroyed while its parent is still alive.
        auto dialog = std::make_unique<CProgressDlg>(&parent);
        dialog->SetRange(0, 10);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        bool messageFound = false;
        for (QLabel* label : dialog->findChildren<QLabel*>()) messageFound |= label->text() == "Reading file...";
        QVERIFY(messageFound);
        QVERIFY(!dialog->isModal());
        // The parent is disabled while the dialog exists; the dialog is not.
        QVERIFY(!parent.isEnabled());
        // Qt passes the disabled state on to child widgets but not to child windows, so Cancel
        // stays clickable.
        QVERIFY(dialog->isEnabled());
        QVERIFY(!dialog->canceled());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(dialog->canceled());
        // Destroying the dialog is what enables the parent again; the click on Cancel only sets
        // the flag.
        dialog.reset();
        QVERIFY(parent.isEnabled());
    }
};

QTEST_MAIN(ProgressDlgTest)
#include "test_progress_dlg.moc"
