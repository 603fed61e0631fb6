// Pictures of the desktop program's windows and dialogs for the manual:
// builds the main window as the program does, opens a folder of raw files,
// fills the Selection, and saves each window, dialog, message and a running
// batch as PNG files. Runs on any Qt platform (offscreen included).
// The four editing pages (Basic, Film, Tone Adjustment, Special) are drawn
// filled for the first raw file, in English and in German; --pages draws only
// them.
//   uishots PROGRAM_FOLDER RAW_FOLDER OUT_FOLDER [--pages]
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "batch/selection_model.h"
#include "batch/ui/output_param_dlg.h"
#include "batch/ui/progress_unit.h"
#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/develop_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/reload_query_dlg.h"
#include "browse/ui/selection_view.h"
#include "editing/favorite_picture.h"
#include "editing/ui/favorite_add_dlg.h"
#include "editing/ui/favorite_apply_dlg.h"
#include "editing/ui/effect_panel.h"
#include "shared/data_base_item.h"
#include "engine/engine_api.h"
#include "engine/tool_params.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/localize_mgr.h"
#include "shell/ui/about_dlg.h"
#include "shell/ui/env_setting_dlg.h"
#include "shell/ui/main_window_setup.h"
#include "shared/ui/dpi_dialog.h"
#include "shared/ui/message_box.h"

using namespace lumidesk;

namespace {

QString gOut;

void Save(QWidget* w, const QString& name) {
    w->grab().save(gOut + QLatin1Char('/') + name + QStringLiteral(".png"));
    std::printf("uishots: %s/%s.png\n", qPrintable(gOut), qPrintable(name));
}

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Message boxes are drawn as the program shows them, saved, and answered
// with Cancel (the Selection keeps its files).
class CPictureMessageBox : public IMessageBox {
public:
    MessageAnswer Show(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons,
                       MessageAnswer) override {
        QMessageBox box(parent);
        box.setWindowTitle(QString::fromLatin1(CMessageBox::kTitle));
        box.setText(text);
        box.setIcon(icon == MessageIcon::Question ? QMessageBox::Question : QMessageBox::Information);
        box.setStandardButtons(buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                                   : QMessageBox::Ok);
        box.show();
        Settle(50);
        Save(&box, QStringLiteral("message-%1").arg(++count_));
        return buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    }

private:
    int count_ = 0;
};

template <typename Dialog>
void SaveDialog(Dialog& dialog, const QString& name) {
    dialog.show();
    Settle(100);
    Save(&dialog, name);
    dialog.reject();
}

// The favourites dialogs with texts of the given language manager: Register
// from one image, then from three (the cascaded picture) with the list of
// both, and Apply with the second chosen. The favourites go to a file of
// the output folder, never to the program's own.
void SaveFavoriteDialogs(CMainWindow& window, const CQRFPreView& preview, const QString& suffix) {
    const CImageView* grid = window.folderPanel()->grid();
    std::vector<FavoriteSource> sources;
    for (int i = 0; i < grid->count() && i < CFavoritePicture::kMaxSources; ++i)
        sources.push_back({grid->cell(i).FullPath(), grid->cell(i).rotation()});
    if (sources.empty()) return;
    const std::string file = (gOut + QStringLiteral("/MyFavorite%1.dat").arg(suffix)).toStdString();
    QFile::remove(QString::fromStdString(file));
    auto record = std::make_unique<ENHANCE_PARAM>(preview.CurrentParameters());
    record->whiteBalanceMode = WB_MODE_CUSTOM;
    record->colourTemperature = 6200;
    record->tint = 2;
    {
        CFavoriteAddDlg dialog({sources[0]}, *record, file, &window);
        dialog.commentBox()->setText(QStringLiteral("Warm evening light"));
        dialog.Register();
        dialog.Ok();
    }
    record->filmType = FILM_BLACK_WHITE;
    record->monochromeFilter = MONO_FILTER_ORANGE;
    record->vignettingLens = 7;
    record->vignettingIntensity = 6;
    record->contrast = 2;
    {
        CFavoriteAddDlg dialog(sources, *record, file, &window);
        dialog.commentBox()->setText(QStringLiteral("Black & White, orange filter"));
        dialog.Register();
        dialog.show();
        Settle(100);
        Save(&dialog, QStringLiteral("favorite-register") + suffix);
        dialog.Ok();
    }
    {
        CFavoriteApplyDlg dialog(file, &window);
        dialog.Select(1);
        SaveDialog(dialog, QStringLiteral("favorite-apply") + suffix);
    }
}

// The four editing pages filled for the folder's first raw file, drawn in
// the language of the context's manager: a main window of its own, because
// the pages take their texts when they are built. Saved as page-NAME-SUFFIX
// and the whole window with the tone curve as main-tone-SUFFIX.
void SaveEditingPages(const QString& raws, const QString& suffix) {
    CMainWindow window;
    InstallPanels(window);
    window.resize(1280, 860);
    window.show();
    auto* preview = qobject_cast<CQRFPreView*>(window.panelArea()->preview());
    auto* parameters = qobject_cast<CEffectPanel*>(window.panelArea()->parameterPanel());
    window.OpenCommandLineArgument(raws);
    CImageView* list = window.folderPanel()->grid();
    if (!preview || !parameters || list->count() == 0) return;
    list->SelectOnly(0);
    emit window.folderPanel()->fileActivated(0);
    Settle(500);

    // A custom white balance, Vivid film, an S-shaped master curve with one
    // selected point and a red curve, the 28 mm vignetting and the levels.
    auto record = std::make_unique<ENHANCE_PARAM>(preview->CurrentParameters());
    record->whiteBalanceMode = WB_MODE_CUSTOM;
    record->colourTemperature = 6200;
    record->tint = 3;
    record->filmType = FILM_VIVID;
    record->saturation = 2;
    record->edgeEnhance = 1;
    record->filmTint = -1;
    record->contrast = 2;
    record->noiseReduction = 1;
    const uint8_t master[4][2] = {{0, 0}, {64, 48}, {192, 212}, {255, 255}};
    record->masterCurve = TONE_CURVE{};
    record->masterCurve.count = 4;
    for (int i = 0; i < 4; ++i) {
        record->masterCurve.points[i][0] = master[i][0];
        record->masterCurve.points[i][1] = master[i][1];
    }
    std::memset(record->curveEditorFlags, 0, sizeof record->curveEditorFlags);
    record->curveEditorFlags[3][2] = 1;   // the master curve's third point
    record->redCurve = TONE_CURVE{};
    record->redCurve.count = 3;
    const uint8_t red[3][2] = {{0, 0}, {128, 140}, {255, 255}};
    for (int i = 0; i < 3; ++i) {
        record->redCurve.points[i][0] = red[i][0];
        record->redCurve.points[i][1] = red[i][1];
    }
    record->vignettingLens = 5;
    record->vignettingIntensity = 8;
    record->levelsHighlight = -6;
    record->levelsShadow = 4;
    preview->ApplyWholeSet(*record);
    Settle(800);

    const char* const names[4] = {"basic", "film", "tone", "special"};
    const int tabs[4] = {CEffectPanel::kPageBasic, CEffectPanel::kPageFilm, CEffectPanel::kPageTone,
                         CEffectPanel::kPageSpecial};
    for (int i = 0; i < 4; ++i) {
        parameters->tabs()->setCurrentIndex(tabs[i]);
        Settle(200);
        Save(parameters, QStringLiteral("page-%1-%2").arg(QLatin1String(names[i]), suffix));
        if (tabs[i] == CEffectPanel::kPageTone) Save(&window, QStringLiteral("main-tone-%1").arg(suffix));
    }
}

// The editing pages in English and, from its language file, in German, each
// with the fonts its language file names (as the program sets them).
bool SaveEditingPagesInBothLanguages(const QString& raws, CAppLocalizeMgr& english) {
    AppContext& context = TheAppContext();
    CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(english.mainFont()),
                         CDpiDialog::FontFromDescription(english.smallFont()));
    SaveEditingPages(raws, QStringLiteral("en"));
    CAppLocalizeMgr german;
    if (!german.Load(context.SettingPath("localizeBatch.de.def"))) {
        std::fprintf(stderr, "uishots: the German language file could not be read\n");
        return false;
    }
    context.localize = &german;
    CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(german.mainFont()),
                         CDpiDialog::FontFromDescription(german.smallFont()));
    SaveEditingPages(raws, QStringLiteral("de"));
    context.localize = &english;
    CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(english.mainFont()),
                         CDpiDialog::FontFromDescription(english.smallFont()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: uishots PROGRAM_FOLDER RAW_FOLDER OUT_FOLDER [--pages]\n");
        return 2;
    }
    const bool pagesOnly = argc > 4 && std::strcmp(argv[4], "--pages") == 0;
    const QString program = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString raws = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    gOut = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    QDir().mkpath(gOut);
    const QString output = gOut + QStringLiteral("/developed");
    if (!pagesOnly) {
        QDir(output).removeRecursively();
        QDir().mkpath(output);
    }

    CAppConfiguration configuration;
    configuration.ResetToDefaults();
    CAppLocalizeMgr localize;
    localize.CreateDefaultFonts();
    AppContext& context = TheAppContext();
    context.programFolder = program.toStdString();
    context.configuration = &configuration;
    context.localize = &localize;
    if (EngCreatePreviewEngine() != ENG_OK) return 1;
    ResetToolParameters(configuration.lastParams.get());
    CDataBaseItem tree;
    if (LoadToolParameterFile(context.SettingPath("ExtParameters.bin").c_str(), &tree) == 0)
        EngLoadToolParameters(configuration.lastParams.get(), 0, &tree);
    CPictureMessageBox pictures;
    CMessageBox::SetImplementation(&pictures);

    int code = 0;
    if (pagesOnly) {
        // Only the editing pages (the screenshot script draws them on its X server).
        code = SaveEditingPagesInBothLanguages(raws, localize) ? 0 : 1;
    } else {
        CMainWindow window;
        InstallPanels(window);
        window.resize(1280, 860);
        window.show();
        auto* panel = qobject_cast<CDevelopPanel*>(window.panelArea()->selectionPanel());
        auto* preview = qobject_cast<CQRFPreView*>(window.panelArea()->preview());
        Settle(300);
        Save(&window, QStringLiteral("main-empty"));

        // A folder, an image in the preview, and a Selection with a few
        // files, one of them turned and one brighter.
        window.OpenCommandLineArgument(raws);
        CImageView* list = window.folderPanel()->grid();
        const int files = list->count();
        for (int i = 0; i < files && i < 4; ++i) {
            list->SelectOnly(i);
            emit window.folderPanel()->fileActivated(i);
            if (i == 1) preview->RotateClockwise();
            if (i == 2) {
                ENHANCE_PARAM change{};
                change.exposure = 8;
                preview->ApplyChange(ChangeKind::Exposure, change);
            }
            panel->AddToList();
        }
        list->SelectOnly(0);
        emit window.folderPanel()->fileActivated(0);
        panel->view()->SelectOnly(1);
        panel->UpdateEnabledStates();
        Settle(1500);
        Save(&window, QStringLiteral("main-single"));

        // Multiple mode with two selected cells.
        if (window.EnterMultipleMode()) {
            CImageView* multi = window.multiPanel()->grid();
            for (int i = 0; i < multi->count() && i < 2; ++i) multi->cell(i).selected = true;
            emit window.selectedCountChanged(multi->SelectedCount());
            multi->viewport()->update();
            Settle(1500);
            Save(&window, QStringLiteral("main-multiple"));
            window.EnterSingleMode();
        }

        {
            COutputCondition c = configuration.outputConditions;
            c.outputFolder = output.toStdString();
            COutputParamDlg dialog(c, &window);
            SaveDialog(dialog, QStringLiteral("output-parameters"));
        }
        {
            CEnvSettingDlg dialog(&configuration.preferences, &window);
            for (int page = 0; page < 4; ++page) {
                dialog.tabs()->setCurrentIndex(page);
                dialog.show();
                Settle(100);
                Save(&dialog, QStringLiteral("preferences-%1").arg(page + 1));
            }
            dialog.reject();
        }
        {
            CReloadQueryDlg dialog(&window);
            SaveDialog(dialog, QStringLiteral("restore-to-preview"));
        }
        {
            CAboutDlg dialog(&window);
            SaveDialog(dialog, QStringLiteral("about"));
        }
        SaveFavoriteDialogs(window, *preview, QString());
        {
            // The same in German.
            CAppLocalizeMgr german;
            if (german.Load(context.SettingPath("localizeBatch.de.def"))) {
                context.localize = &german;
                CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(german.mainFont()),
                                     CDpiDialog::FontFromDescription(german.smallFont()));
                SaveFavoriteDialogs(window, *preview, QStringLiteral("-de"));
            }
            context.localize = &localize;
            CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(localize.mainFont()),
                                 CDpiDialog::FontFromDescription(localize.smallFont()));
        }

        // A running batch into the output folder, then its closing messages.
        COutputCondition c = configuration.outputConditions;
        c.outputFolder = output.toStdString();
        c.sizeIndex = 4;
        c.outputWidth = 640;
        c.outputHeight = 432;
        c.colourSpace = OUT_SPACE_SRGB;
        if (panel->StartRun(c)) {
            bool saved = false;
            while (panel->running()) {
                Settle(100);
                if (!saved && panel->progressUnit()->position() >= 3) {
                    Save(&window, QStringLiteral("main-running"));
                    saved = true;
                }
            }
        } else {
            code = 1;
        }
        Save(panel, QStringLiteral("selection-after-run"));
    }
    if (!pagesOnly) {
        if (!SaveEditingPagesInBothLanguages(raws, localize)) code = 1;
        // The manual's first page as a browser shows it.
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(program + QStringLiteral("Manual/INDEX.HTM")));
        browser.resize(900, 760);
        browser.show();
        Settle(200);
        Save(&browser, QStringLiteral("manual"));
    }
    CMessageBox::SetImplementation(nullptr);
    EngDestroyPreviewEngine();
    context.configuration = nullptr;
    context.localize = nullptr;
    return code;
}
