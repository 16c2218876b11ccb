// Every text Morvex shows is this desktop's: no names of another desktop's features or keys,
// and the Super key called Super. Checked over every string written in the program's sources,
// and over what its windows, menus and chord labels show once built (texts put together at
// run time, the key names Qt writes among them).

#include "App/AppCommands.h"
#include "App/AppHomeWindow.h"
#include "App/MenuBarContent.h"
#include "DesignSystem/HelpMark.h"
#include "Models/KeyCombo.h"
#include "Onboarding/OnboardingEnvironment.h"
#include "Onboarding/OnboardingStep.h"
#include "Onboarding/OnboardingView.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/SettingsView.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Names of another desktop's features, places and keys, as its users know them, and the
// name Qt gives the Super key.
const QList<QRegularExpression>& foreignNames()
{
    // Built on the first call and kept, so the expressions are not compiled again for each of the
    // many texts checked.
    static const QList<QRegularExpression> names = [] {
        QList<QRegularExpression> list;
        // Matching respects case, and \b limits a name to whole words: "Dock" is found, "Docked"
        // is not. "Quick ?Look" matches with or without the blank. The last pattern is a set of
        // single key signs given by code point.
        for (const char* pattern : {"\\bMeta\\b", "\\bmacOS\\b", "\\bMac\\b", "\\bFinder\\b", "\\bDock\\b", "System Settings",
                                    "System Preferences", "\\bRetina\\b", "\\bApple\\b", "Quick ?Look", "Screen Recording",
                                    "Audio Recording", "Screen Time", "\\bLaunchpad\\b", "Mission Control",
                                    "\\b[Mm]enu bar\\b", "ColorSync", "iCloud", "AirDrop", "Keychain", "\\bCommand key\\b",
                                    "\\bOption key\\b", "[\\x{2318}\\x{2325}\\x{2303}\\x{21E7}\\x{238B}\\x{232B}]"})
            list.append(QRegularExpression(QString::fromUtf8(pattern)));
        return list;
    }();
    return names;
}

QStringList foreignNamesIn(QString text)
{
    // The text is taken by value because it is changed here. Without this step a name of two words
    // joined by such a blank would slip past the patterns.
    text.replace(QChar(0x00A0), QLatin1Char(' ')); // a blank that does not break is a blank
    QStringList found;
    for (const QRegularExpression& name : foreignNames()) {
        // Reports at most one match per pattern, in the order of the patterns and not of the text.
        if (const QRegularExpressionMatch match = name.match(text); match.hasMatch())
            found.append(match.captured());
    }
    return found;
}

// The string literals of one C++ source, adjacent ones joined (a text split over lines is one
// text), comments and character literals skipped.
QStringList literalsOf(const QString& source)
{
    // A single pass over the source. Comments and character literals are tested before the double
    // quote, so that a quote inside them does not open a string. Pieces of a text gather in
    // current until something other than a blank or a comment follows, and flush() then stores
    // them as one literal.
    QStringList literals;
    QString current;
    bool joining = false; // only blanks since the last literal ended
    qsizetype i = 0;
    const qsizetype n = source.size();
    // Does nothing to the result when no literal is waiting, so it can be called freely. An empty
    // literal that was really written is stored too.
    const auto flush = [&] {
        if (joining)
            literals.append(current);
        current.clear();
        joining = false;
    };
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
            // Leaves joining as it is, so two pieces of a text with a comment between them still
            // become one, as they do for the compiler.
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A digit separator (1'000) or a character literal.
            if (i > 0 && source.at(i - 1).isLetterOrNumber() && i + 1 < n && source.at(i + 1).isLetterOrNumber()) {
                // In 1'000 the quote has a digit on both sides. Only the quote is stepped over,
                // since reading on to the next quote would swallow the code in between.
                ++i;
                continue;
            }
            ++i;
            while (i < n && source.at(i) != QLatin1Char('\'')) {
                // An escaped character is skipped along with its backslash, so an escaped quote
                // does not end the literal early.
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            ++i;
            // A character literal is code, so a string before it and a string after it are
            // separate texts.
            flush();
            continue;
        }
        if (c == QLatin1Char('"')) {
            const bool raw = i > 0 && source.at(i - 1) == QLatin1Char('R');
            QString text;
            if (raw) {
                const qsizetype open = source.indexOf(QLatin1Char('('), i);
                // A raw string ends at its own delimiter. For R"x(text)x" the part between quote
                // and bracket is x, so the end to look for is )x", and with no delimiter it is )"
                // alone. Backslashes inside are kept as they are.
                const QString delimiter = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = source.indexOf(delimiter, open);
                text = source.mid(open + 1, end - open - 1);
                i = end + delimiter.size();
            } else {
                ++i;
                while (i < n && source.at(i) != QLatin1Char('"')) {
                    if (source.at(i) == QLatin1Char('\\') && i + 1 < n) {
                        // An escaped n becomes a real line break, and for other escapes the
                        // character after the backslash is kept. An escaped quote thus joins the
                        // text and does not close it.
                        text += source.at(i + 1) == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : source.at(i + 1);
                        i += 2;
                        continue;
                    }
                    text += source.at(i++);
                }
                ++i;
            }
            current += text;
            // The text is not stored yet, because the next literal may continue it.
            joining = true;
            continue;
        }
        // Any other code ends the text. In f("a", "b") the comma does so, which gives two
        // literals.
        if (!c.isSpace() && joining)
            flush();
        ++i;
    }
    // Stores a literal that has nothing but blanks or comments after it up to the end of the
    // source.
    flush();
    return literals;
}

// Where a name stands for what it names in the code, not for a text anyone sees.
bool isAllowed(const QString& file, const QString& literal)
{
    // The name Qt asks its translators for, answered with "Super".
    return file.endsWith(QStringLiteral("Models/KeyCombo.cpp")) && literal == QStringLiteral("Meta");
}

TEST(UserTextsTest, NoStringInTheProgramsSourcesNamesAnotherDesktopsFeaturesOrKeys)
{
    const QString root = QStringLiteral(MORVEX_SOURCE_DIR);
    int files = 0;
    // Offending texts are collected and reported together at the end, so one run shows all of them
    // with path, text and matched names.
    QStringList offending;
    for (const char* folder : {"App", "Capture", "DesignSystem", "Editor", "History", "Models", "OCR", "Onboarding", "Platform",
                               "QuickAccess", "Settings", "Utilities"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (const QString& literal : literalsOf(QString::fromUtf8(file.readAll()))) {
                const QStringList found = foreignNamesIn(literal);
                // The exception covers one literal in one file, so the same word anywhere else is
                // still reported.
                if (!found.isEmpty() && !isAllowed(path, literal))
                    offending.append(path.mid(root.size() + 1) + QStringLiteral(": \"") + literal + QStringLiteral("\" (")
                                     + found.join(QStringLiteral(", ")) + QLatin1Char(')'));
            }
        }
    }
    // A wrong root would yield no files and so no offending texts. The lower bound keeps the test
    // from passing without having read the sources.
    EXPECT_GT(files, 500) << "the sources were not found under " << root.toStdString();
    EXPECT_TRUE(offending.isEmpty()) << offending.join(QLatin1Char('\n')).toStdString();
}

TEST(UserTextsTest, TheScanFindsANameWrittenInAnyOfTheWaysTextsAreWritten)
{
    // Each line tries one form: a plain literal, one split over two lines, a raw string, a
    // prefixed string after a quote character and a digit separator, and names inside both kinds
    // of comment. The names in comments must not turn up, and "fine" must yield nothing.
    const QString source = QStringLiteral(
        "// a comment naming the Dock\n"
        "auto a = QStringLiteral(\"Show in Finder\");\n"
        "auto b = tr(\"Quick \"\n      \"Look\");\n"
        "auto c = QString::fromUtf8(R\"(Press \u2318 4)\");\n"
        "char d = '\"'; int e = 1'000; auto f = u\"Meta+Alt+R\";\n"
        "/* \"System Settings\" in a comment */ auto g = \"fine\";\n");
    QStringList found;
    for (const QString& literal : literalsOf(source))
        found += foreignNamesIn(literal);
    // The results come in source order. "Quick Look" is found only if its two halves were joined,
    // and "Meta" only if neither '"' nor 1'000 upset the scan.
    EXPECT_EQ(found, (QStringList{QStringLiteral("Finder"), QStringLiteral("Quick Look"), QString(QChar(0x2318)), QStringLiteral("Meta")}));
}

// Every text a widget tree shows: labels, buttons, tooltips, accessible names, menu items with
// their keys, pop-up choices, help marks and window titles.
QStringList shownTexts(const QWidget& top)
{
    QStringList texts{top.windowTitle(), top.toolTip(), top.accessibleName()};
    // The search goes through all levels and includes hidden widgets, so a page or hint that is
    // not visible yet is checked as well.
    for (const QWidget* widget : top.findChildren<QWidget*>()) {
        texts << widget->toolTip() << widget->accessibleName() << widget->windowTitle();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (const auto* help = qobject_cast<const HelpMark*>(widget))
            texts << help->explanation();
    }
    // Actions are objects but not widgets, so they need a search of their own. NativeText is the
    // form of a chord that users see, whereas the portable form would always say Meta.
    for (const QAction* action : top.findChildren<QAction*>())
        texts << action->text() << action->toolTip() << action->shortcut().toString(QKeySequence::NativeText);
    // Most widgets leave some of these fields empty. Dropping the blanks makes the size of the
    // list a real count of texts, which callers use to tell whether a page was found.
    texts.removeAll(QString());
    return texts;
}

void expectNoForeignNames(const QStringList& texts, const char* where)
{
    for (const QString& text : texts)
        EXPECT_TRUE(foreignNamesIn(text).isEmpty()) << where << ": \"" << text.toStdString() << '"';
}

TEST(UserTextsTest, TheSuperKeyIsCalledSuperInChordLabelsAndMenus)
{
    const std::uint32_t modifiers[] = {KeyCombo::control, KeyCombo::option, KeyCombo::shift, KeyCombo::command};
    // Counts through every combination of the four modifiers except none. Each bit of set picks
    // one entry: 5 is binary 0101 and gives control with shift.
    for (std::uint32_t set = 1; set < 16; ++set) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= (set >> i) & 1 ? modifiers[i] : 0;
        const KeyCombo chord{15, bits}; // the R key
        SCOPED_TRACE(chord.displayLabel().toStdString());
        // Checks both directions: the label says Super when the control bit is set, and does not
        // say it for the other three modifiers alone.
        EXPECT_EQ(chord.displayLabel().contains(QStringLiteral("Super+")), bool(bits & KeyCombo::control));
        expectNoForeignNames({chord.displayLabel(), chord.keyboardShortcut()->toString(QKeySequence::NativeText)}, "chord");
    }
    // The default history chord, in the tray menu as the menu writes an item's keys.
    Platform::DefaultsStore& defaults = Platform::services().get<Platform::DefaultsStore>();
    // The defaults must be registered before the entries are read, as the chord expected below
    // comes from them.
    Preferences::registerDefaults(defaults);
    QMenu menu;
    AppCommands::fill(menu, MenuBarContent::entries(defaults), true);
    QStringList keys;
    for (const QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Recent Captures"))
            keys << action->shortcut().toString(QKeySequence::NativeText);
    }
    // Comparing the whole list also fails the test if the item is missing or appears twice.
    EXPECT_EQ(keys, QStringList{QStringLiteral("Super+Alt+R")});
}

TEST(UserTextsTest, WhatTheSettingsAndFirstRunWindowsShowNamesNothingOfAnotherDesktop)
{
    Platform::DefaultsStore& defaults = Platform::services().get<Platform::DefaultsStore>();
    Preferences::registerDefaults(defaults);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        SCOPED_TRACE(rawValue(tab).toStdString());
        // Stored before the window is built, so that it opens on this page.
        defaults.set(PreferenceKeys::settingsSelectedTab, rawValue(tab));
        AppHomeWindow window(new SettingsView(SettingsEnvironment::system()));
        // The window goes through showing and layout without appearing on the screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        QCoreApplication::processEvents();
        const QStringList texts = shownTexts(window);
        // Guards against an empty page, on which the check for names would pass without having
        // looked at anything.
        EXPECT_GT(texts.size(), 20) << "the page's texts were not found";
        expectNoForeignNames(texts, "settings");
        for (const QMenu* menu : window.findChildren<QMenu*>())
            expectNoForeignNames(shownTexts(*menu), "settings menu");
    }

    OnboardingEnvironment env = OnboardingEnvironment::standard();
    env.hasScreenAccess = [] { return true; };
    // Gives the picture of the tray the same entries as the real menu, with chords written the way
    // users read them. An entry without a chord gets an empty text.
    env.trayMenu = [&defaults] {
        QList<TrayPicture::MenuItem> items;
        for (const CommandEntry& entry : MenuBarContent::entries(defaults))
            items.append({entry.title, entry.symbol, entry.shortcut ? entry.shortcut->toString(QKeySequence::NativeText) : QString(),
                          entry.enabled});
        return items;
    };
    for (const OnboardingStep step : allOnboardingSteps) {
        SCOPED_TRACE(rawValue(step));
        // Access is reported as missing only for the permission step, so that step still has
        // something to ask for and the later ones are not held up by it.
        env.hasScreenAccess = [step] { return step != OnboardingStep::permission; };
        // The view resumes from the stored step, which is how each page is reached without
        // clicking through those before it.
        defaults.set(PreferenceKeys::onboardingStep, rawValue(step));
        OnboardingView view(env, OnboardingFlow::Hooks{});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QCoreApplication::processEvents();
        // Makes sure the view really opened on the step under test. Otherwise another page would
        // be checked under this step's name.
        ASSERT_EQ(view.flow().step(), step);
        QStringList texts = shownTexts(view);
        // The picture keeps its menu items as data and not as child widgets or actions, so
        // shownTexts() does not see them. Steps without a picture skip this part.
        if (const auto* tray = view.findChild<TrayPicture*>()) {
            for (const TrayPicture::MenuItem& item : tray->items())
                texts << item.title << item.shortcut;
        }
        EXPECT_GT(texts.size(), 3) << "the page's texts were not found";
        expectNoForeignNames(texts, "first run");
    }
}

} // namespace
