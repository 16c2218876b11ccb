/*
 * Builds the Capture page and ties its controls to the defaults store. A control writes its key
 * when the user acts, and any change in the store runs refresh(), which loads the controls again;
 * m_refreshing keeps that loading from counting as a move of the quality slider. The save folder
 * goes its own way: chooseFolder() tests the folder, stores its bookmark, waits for the write and
 * puts the old value back on failure, so m_saveFolder changes only on success. Static functions
 * hold the rules for formats, actions, labels and notes.
 */
#include "Settings/Pages/CaptureSettings.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/FormButton.h"
#include "DesignSystem/FormTextField.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/HelpMark.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/Theme.h"
#include "DesignSystem/ThemeSlider.h"
#include "DesignSystem/ToggleSwitch.h"
#include "Models/ImageFormat.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/DefaultsStore.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Settings/Pages/FolderChooser.h"
#include "Settings/Pages/FormRow.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"
#include "Settings/Pages/SettingsForm.h"
#include "Utilities/FileNameFormatter.h"

#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cmath>

namespace K = PreferenceKeys;

namespace {

// A slider holds whole numbers, so quality is kept on it in thousandths: 0.57 is position 570.
constexpr int qualitySteps = 1000;

QString formatTitle(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return QStringLiteral("PNG");
    case ImageFormat::jpeg: return QStringLiteral("JPEG");
    case ImageFormat::heic: return QStringLiteral("HEIC");
    case ImageFormat::tiff: return QStringLiteral("TIFF");
    }
    return {};
}

QString folderName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A root directory has no last part, so the path itself is shown instead of an empty name.
    return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

// Whether a file can be made in the folder, as saving will make one.
bool canSaveInto(const QString& path)
{
    const QFileInfo info(path);
    // A relative path is refused because it would depend on the working directory of the moment.
    if (!info.isAbsolute() || !info.isDir() || !info.isWritable())
        return false;
    // The permission flags can allow what the file system then refuses, so a file is really
    // created. The X's are replaced to form an unused name, which keeps existing files out of
    // reach, and the file is removed when the probe goes out of scope.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".morvex-XXXXXX")));
    return probe.open();
}

// The save folder's name beside its icon; its tooltip is the full path.
class FolderButton : public QAbstractButton {
public:
    explicit FolderButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("saveFolder"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
        // The icon provider may have no folder icon; m_icon then stays null and paintEvent() draws
        // the glyph in its place.
        if (!icon.isNull())
            m_icon = icon.pixmap(16, 16);
    }
    QSize sizeHint() const override
    {
        // Icon, gap, text and 2 spare pixels. The 16 + 5 must match the 21 at which paintEvent()
        // starts the text: a name 60 wide asks for 83 and gets 62, so it is not elided at its
        // preferred size.
        return {16 + 5 + QFontMetrics(Theme::Typography::body()).horizontalAdvance(text()) + 2, 22};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Theme::Colors::textSecondary().current();
        const QRectF icon(0, (height() - 16) / 2.0, 16, 16);
        if (!m_icon.isNull())
            painter.drawPixmap(icon.toRect(), m_icon);
        else
            Glyphs::draw(painter, QStringLiteral("folder"), icon.center(), 15, QFont::Medium, ink);
        painter.setFont(Theme::Typography::body());
        painter.setPen(isDown() ? Theme::Colors::textPrimary().current() : ink);
        painter.drawText(QRectF(21, 0, width() - 21, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(Theme::Typography::body()).elidedText(text(), Qt::ElideMiddle, width() - 21));
    }

private:
    QPixmap m_icon;
};

// A line of text under the row above it, hidden until it has something to say.
void attachNote(FormRow& row, QLabel* text)
{
    // Without a minimum height and a top margin the note sits close under its row. Both callers do
    // this before addRow(), so the section receives the row with the attached property already
    // set. The row is shown later by whoever gives the label some text.
    row.setMinimumHeight(0);
    row.setProperty(FormSection::attachedProperty, true);
    row.layout().setContentsMargins(FormSection::textInset, 0, FormSection::textInset, 10);
    row.layout().addWidget(text, 1);
    row.hide();
}

} // namespace

CaptureSettings::CaptureSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment), m_saveFolder(Preferences(*environment.defaults).resolvedSaveDirectory()),
      m_copy(new ToggleSwitch), m_editor(new ToggleSwitch), m_save(new ToggleSwitch), m_format(new PopUpButton),
      m_selfTimer(new PopUpButton), m_qualityRow(new FormRow(QStringLiteral("Quality"))), m_quality(new ThemeSlider),
      m_qualityText(FormText::make(QString())), m_template(new FormTextField), m_templateNoteRow(new FormRow),
      m_templateNote(FormText::caption(QString(), FormText::Tone::secondary, true)), m_folderButton(new FolderButton),
      m_folderProblemRow(new FormRow), m_folderProblem(FormText::caption(QString(), FormText::Tone::warning, true))
{
    setObjectName(QStringLiteral("captureSettings"));
    auto* form = new SettingsForm;
    std::vector<std::pair<ToggleSwitch*, QString>> switches;
    // Makes a switch for a plain yes-or-no key and lists it so that refresh() can load it. It
    // listens to clicked, which setChecked() does not emit, so loading a value does not write it
    // back. The inner handler copies the key because it outlives this constructor, while the outer
    // lambda may use references since it is called only here.
    const auto boundSwitch = [&](const QString& key) {
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(key);
        toggle->setReduceMotion(m_env.reduceMotion);
        connect(toggle, &QAbstractButton::clicked, this, [this, key](bool on) { m_env.defaults->set(key, on); });
        switches.emplace_back(toggle, key);
        return toggle;
    };

    FormSection* after = form->addSection(QStringLiteral("After capture"));
    const std::pair<ToggleSwitch*, AfterCaptureActions> actions[] = {
        {m_copy, AfterCaptureActions::copyToClipboard()},
        {m_editor, AfterCaptureActions::openEditor()},
        {m_save, AfterCaptureActions::saveToFolder()},
    };
    // Titles are matched to the switches by position, so this array must keep the order of the one
    // above.
    const char* actionTitles[] = {"Copy to clipboard", "Open the editor", "Save to folder"};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        auto [toggle, action] = actions[i];
        toggle->setReduceMotion(m_env.reduceMotion);
        toggle->setObjectName(QStringLiteral("action.") + QString::number(action.rawValue()));
        // These three switches share one stored number, so they go through setAction(), which
        // changes one flag and leaves the others, instead of boundSwitch(), which owns a whole
        // key.
        connect(toggle, &QAbstractButton::clicked, this, [this, action](bool on) { setAction(*m_env.defaults, action, on); });
        after->addRow(new FormRow(QString::fromLatin1(actionTitles[i]), toggle));
    }
    auto* cursorRow = new FormRow(QStringLiteral("Include mouse cursor"), boundSwitch(K::showCursorInCapture));
    cursorRow->setToolTip(QStringLiteral("Applies to full-screen and self-timer shots — the area and window pickers never capture the pointer."));
    after->addRow(cursorRow);

    form->addSection(QStringLiteral("Previews"))
        ->addRow(new FormRow(QStringLiteral("Move the preview list to the monitor I'm working on"), boundSwitch(K::previewsFollowMouse)));
    auto* freezeRow = new FormRow(QStringLiteral("Freeze the screen while I select"), boundSwitch(K::freezeScreenDuringSelection));
    freezeRow->setToolTip(QStringLiteral("Shows a frozen picture under the crosshair so menus and animations hold still while I drag. "
                                         "Area selection only."));
    form->addSection(QStringLiteral("Selection"))->addRow(freezeRow);

    FormSection* timer = form->addSection(QStringLiteral("Self-timer"));
    m_selfTimer->setObjectName(QStringLiteral("selfTimerSeconds"));
    // The seconds travel as the item's tag: choosing an item stores its tag, and refresh() finds
    // the current item by the stored number.
    for (const int seconds : {2, 3, 5, 10})
        m_selfTimer->addItem(QString::number(seconds) + QStringLiteral(" seconds"), qint64(seconds));
    timer->addRow(new FormRow(QStringLiteral("Self-timer delay"), m_selfTimer));
    // Kept because its text names the self-timer chord and is written anew at each refresh.
    m_selfTimerFooter = &timer->footer();

    form->addSection(QStringLiteral("Editor"))
        ->addRow(new FormRow(QStringLiteral("Esc copies the screenshot and closes the editor"), boundSwitch(K::escCopiesAndCloses)));

    FormSection* file = form->addSection(QStringLiteral("File"));
    m_format->setObjectName(QStringLiteral("imageFormat"));
    m_format->addItem(QStringLiteral("Auto (PNG / JPEG)"), QStringLiteral("auto"));
    // Position 1 is right behind the Auto item, so the line separates it from the formats appended
    // below.
    m_format->insertSeparator(1);
    for (const ImageFormat format : allCases<ImageFormat>()) {
        // HEIC is offered only where the environment reports it as available; the other formats
        // are listed regardless.
        if (format != ImageFormat::heic || m_env.heicAvailable)
            m_format->addItem(formatTitle(format), rawValue(format));
    }
    auto* formatRow = new FormRow(QStringLiteral("Format"), m_format);
    formatRow->layout().setSpacing(4);
    formatRow->layout().addWidget(
        new HelpMark(QStringLiteral("Auto saves JPEG for large opaque screenshots and PNG when there's transparency or fine UI detail."), 13));
    file->addRow(formatRow);

    m_quality->setObjectName(QStringLiteral("jpegQuality"));
    // Runs from 300 to 1000, so the user can pick 30% to 100%.
    m_quality->setRange(int(0.3 * qualitySteps), qualitySteps);
    m_qualityText->setObjectName(QStringLiteral("qualityPercent"));
    // A fixed width keeps the slider's length steady while the number gains or loses a digit.
    m_qualityText->setFixedWidth(40);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto& qualityLayout = static_cast<FormRow*>(m_qualityRow)->layout();
    qualityLayout.addWidget(m_quality, 1);
    qualityLayout.addWidget(m_qualityText);
    file->addRow(m_qualityRow);

    auto* retina = new FormRow;
    auto* retinaLines = new QVBoxLayout;
    retinaLines->setSpacing(2);
    retinaLines->addWidget(FormText::make(QStringLiteral("Resize HiDPI screenshots")));
    retinaLines->addWidget(FormText::caption(QStringLiteral("Downscale to 1× when saving"), FormText::Tone::secondary, false));
    retina->layout().addLayout(retinaLines);
    retina->layout().addStretch(1);
    retina->layout().addWidget(boundSwitch(K::retinaDownscale), 0, Qt::AlignVCenter);
    file->addRow(retina);

    m_template->setObjectName(QStringLiteral("fileNameTemplate"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed-pitch font brings its own size; taking the body text's size makes the
    // field match the rows around it.
    mono.setPixelSize(Theme::Typography::body().pixelSize());
    m_template->setFont(mono);
    m_template->setMinimumWidth(300);
    auto* templateRow = new FormRow(QStringLiteral("Filename template"));
    templateRow->layout().addStretch(1);
    templateRow->layout().addWidget(m_template);
    file->addRow(templateRow);
    m_templateNote->setObjectName(QStringLiteral("templateNote"));
    attachNote(*static_cast<FormRow*>(m_templateNoteRow), m_templateNote);
    file->addRow(m_templateNoteRow);

    auto* choose = new FormButton(QStringLiteral("Choose…"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    auto* folderRow = new FormRow(QStringLiteral("Save to"));
    folderRow->layout().addStretch(1);
    folderRow->layout().addWidget(m_folderButton);
    folderRow->layout().addWidget(choose);
    file->addRow(folderRow);
    m_folderProblem->setObjectName(QStringLiteral("folderProblem"));
    attachNote(*static_cast<FormRow*>(m_folderProblemRow), m_folderProblem);
    file->addRow(m_folderProblemRow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form);

    connect(m_selfTimer, &PopUpButton::chosen, this, [this](const QVariant& tag) { m_env.defaults->set(K::selfTimerSeconds, tag.toLongLong()); });
    connect(m_format, &PopUpButton::chosen, this, [this](const QVariant& tag) { setFormatSelection(*m_env.defaults, tag.toString()); });
    // A slider also emits valueChanged when the program sets it. Without the guard, loading a
    // stored 0.5704 would move the slider to 570 and write 0.57 back over it.
    connect(m_quality, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_env.defaults->set(K::jpegQuality, double(value) / qualitySteps);
    });
    // textEdited comes from typing alone and not from setText(), so this handler needs no guard
    // against refresh().
    connect(m_template, &QLineEdit::textEdited, this, [this](const QString& text) { m_env.defaults->set(K::fileNameTemplate, text); });
    connect(m_folderButton, &QAbstractButton::clicked, this, [this] {
        if (m_env.revealInFileManager)
            m_env.revealInFileManager(m_saveFolder);
    });
    connect(choose, &QPushButton::clicked, this, &CaptureSettings::chooseFolder);
    // No key is filtered out, since the page depends on many, including the self-timer chord that
    // is changed elsewhere.
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString&) { refresh(); });

    // Handed over after the last boundSwitch() call and before refresh(), which would otherwise
    // find no switches to load and leave them off until the next change.
    m_switches = std::move(switches);
    // Separate from refresh(), because the folder is read once at construction and afterwards
    // changes only through chooseFolder().
    showFolder();
    refresh();
}

ToggleSwitch& CaptureSettings::actionSwitch(AfterCaptureActions action) const
{
    // Compares whole values: anything but exactly the editor or the save action, a combination
    // included, yields the copy switch.
    if (action == AfterCaptureActions::openEditor())
        return *m_editor;
    if (action == AfterCaptureActions::saveToFolder())
        return *m_save;
    return *m_copy;
}

QString CaptureSettings::formatSelection(const Platform::DefaultsStore& defaults)
{
    // The flag wins over a stored format; without either, the answer is "png".
    if (defaults.boolValue(K::saveFormatAuto))
        return QStringLiteral("auto");
    return defaults.string(K::imageFormat).value_or(QStringLiteral("png"));
}

void CaptureSettings::setFormatSelection(Platform::DefaultsStore& defaults, const QString& selection)
{
    if (selection == QLatin1String("auto")) {
        // The return keeps "auto" out of the format key, which goes on holding the last real
        // format.
        defaults.set(K::saveFormatAuto, true);
        return;
    }
    // One choice takes two keys. If the flag stayed on, formatSelection() would go on answering
    // "auto" whatever format is stored.
    defaults.set(K::saveFormatAuto, false);
    defaults.set(K::imageFormat, selection);
}

bool CaptureSettings::action(const Platform::DefaultsStore& defaults, AfterCaptureActions action)
{
    return AfterCaptureActions(defaults.integer(K::afterCaptureActions)).contains(action);
}

void CaptureSettings::setAction(Platform::DefaultsStore& defaults, AfterCaptureActions action, bool on)
{
    // Starts from the stored set, so the other actions survive: with copy and editor on, switching
    // save on stores all three, and switching copy off then leaves editor and save.
    AfterCaptureActions actions(defaults.integer(K::afterCaptureActions));
    if (on)
        actions.insert(action);
    else
        actions.remove(action);
    defaults.set(K::afterCaptureActions, qint64(actions.rawValue()));
}

bool CaptureSettings::showsQualitySlider(const Platform::DefaultsStore& defaults)
{
    const QString format = defaults.string(K::imageFormat).value_or(QString());
    // Auto may end up as JPEG, so the slider applies there too. PNG, TIFF and a missing format
    // hide it.
    return defaults.boolValue(K::saveFormatAuto) || format == QLatin1String("jpeg") || format == QLatin1String("heic");
}

// Several slider positions share a label: 570 to 579 store 0.57 to 0.579, and all of them read
// 57%.
QString CaptureSettings::qualityLabel(double quality)
{
    // Truncated toward zero; the nudge keeps a stored 0.57 from reading 56 through rounding.
    return QString::number(std::trunc(quality * 100 + 1e-9)) + QLatin1Char('%');
}

QString CaptureSettings::selfTimerFooter(const Platform::DefaultsStore& defaults)
{
    const QString start = QStringLiteral("Capture the full screen after a countdown — time to line up the shot. ");
    // The chord is read from the store at each call, so the footer follows a change of shortcut at
    // the next refresh.
    if (const auto chord = hotkeyCombo(HotkeyAction::selfTimer, defaults))
        return start + QStringLiteral("Trigger with ") + chord->displayLabel() + QLatin1Char('.');
    return start + QStringLiteral("It has no shortcut now; give it one under Shortcuts.");
}

QString CaptureSettings::templateNote(const QString& templ, qsizetype nameLimit)
{
    // As a second file of the day would be named, in the longest extension.
    const QString name = FileNameFormatter::format(templ, QDateTime::currentDateTime()) + QStringLiteral(" 2.jpeg");
    // The limit counts bytes in UTF-8, where "ü" takes two. The added ending takes 7, so under a
    // limit of 255 a formatted name of 248 bytes passes and one of 249 brings up the note.
    if (name.toUtf8().size() <= nameLimit)
        return {};
    return QStringLiteral("Names from this template are longer than the %1 bytes a file name can hold here; they are "
                          "shortened to fit, keeping the number and the extension.")
        .arg(nameLimit);
}

void CaptureSettings::chooseFolder()
{
    if (!m_env.folderChooser)
        return;
    const std::optional<QString> chosen = m_env.folderChooser->chooseFolder(window());
    // A cancelled dialog changes nothing, and a problem shown from an earlier attempt stays in
    // view.
    if (!chosen)
        return;
    // Also removes a trailing slash, after which folderName() would find no last part.
    const QString path = QDir::cleanPath(*chosen);
    const QString keeps = QStringLiteral(" Saving stays in “") + folderName(m_saveFolder) + QStringLiteral("”.");
    QString problem;
    if (!canSaveInto(path)) {
        problem = QStringLiteral("Morvex can't save into “") + folderName(path) + QStringLiteral("”: it isn't a folder you can write to.") + keeps;
    } else {
        Platform::DefaultsStore& defaults = *m_env.defaults;
        // Read before the key is overwritten. Being optional, it tells a missing value from a
        // stored one, so a failed attempt can remove the key again rather than leave something in
        // it.
        const std::optional<QVariant> before = defaults.storedObject(K::saveLocationBookmark);
        bool kept = defaults.set(K::saveLocationBookmark, Preferences::saveFolderBookmark(path));
        defaults.flush(); // the file is written in the background: wait for its outcome
        // Three things must hold: the store took the value, writing the file is not failing, and
        // the bookmark read back leads to the same folder. The last one checks what saving will
        // really use.
        kept = kept && !defaults.isWriteFailing() && Preferences(defaults).resolvedSaveDirectory() == QFileInfo(path).absoluteFilePath();
        if (kept) {
            // Same absolute form as in the comparison above, so the page and the stored bookmark
            // name the folder alike.
            m_saveFolder = QFileInfo(path).absoluteFilePath();
        } else {
            // What saving reads stays as it was, in this run too.
            if (before)
                defaults.set(K::saveLocationBookmark, *before);
            else
                defaults.remove(K::saveLocationBookmark);
            problem = QStringLiteral("Morvex couldn't remember “") + folderName(path)
                + QStringLiteral("”: its settings file can't be written.") + keeps;
        }
    }
    // After a success the text is empty, which clears the message of an earlier failure and hides
    // its row.
    m_folderProblem->setText(problem);
    m_folderProblemRow->setVisible(!problem.isEmpty());
    showFolder();
}

void CaptureSettings::showFolder()
{
    m_folderButton->setText(folderName(m_saveFolder));
    m_folderButton->setToolTip(QDir::toNativeSeparators(m_saveFolder));
    // The button's size hint depends on its text, so the layout is told to ask for it again.
    m_folderButton->updateGeometry();
}

void CaptureSettings::refresh()
{
    // Must be set before the slider is touched and cleared on the last line. A return in between
    // would leave it set, and later moves of the slider would no longer be stored.
    m_refreshing = true;
    Platform::DefaultsStore& defaults = *m_env.defaults;
    m_copy->setChecked(action(defaults, AfterCaptureActions::copyToClipboard()));
    m_editor->setChecked(action(defaults, AfterCaptureActions::openEditor()));
    m_save->setChecked(action(defaults, AfterCaptureActions::saveToFolder()));
    // The plain switches, each loaded from the key it was created with.
    for (auto& [toggle, key] : m_switches)
        toggle->setChecked(defaults.boolValue(key));
    m_selfTimer->setCurrentTag(defaults.integer(K::selfTimerSeconds));
    m_selfTimerFooter->setText(selfTimerFooter(defaults));
    m_format->setCurrentTag(formatSelection(defaults));
    m_qualityRow->setVisible(showsQualitySlider(defaults));
    const double quality = defaults.doubleValue(K::jpegQuality);
    // While the user drags, each move writes to the store and leads back here, and the slider is
    // left to the hand that holds it. Rounding to the nearest step matters because the product can
    // land just below a whole number. A stored value under 0.3 puts the slider at its lower end,
    // while the label still shows the stored one.
    if (!m_quality->isSliderDown())
        m_quality->setValue(int(std::lround(quality * qualitySteps)));
    m_qualityText->setText(qualityLabel(quality));
    const QString storedTemplate = defaults.string(K::fileNameTemplate).value_or(Preferences::defaultFileNameTemplate);
    // Typing stores the text and comes back here with the same text. Setting it again would send
    // the cursor to the end in the middle of editing.
    if (m_template->text() != storedTemplate)
        m_template->setText(storedTemplate);
    // The limit is asked for the current save folder, so the same template may fit in one folder
    // and be too long in another.
    m_templateNote->setText(templateNote(storedTemplate, AtomicFileWriter::nameLimit(m_saveFolder)));
    m_templateNoteRow->setVisible(!m_templateNote->text().isEmpty());
    m_refreshing = false;
}
