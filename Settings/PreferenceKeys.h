/*
 * Defines the strings under which settings are stored, as shared constants so that readers and
 * writers cannot drift apart in spelling. The text of a constant is what identifies a stored
 * value, so changing it leaves values saved under the old text unread, while renaming only the
 * constant is harmless. Being inline, each constant is one object across the program instead of a
 * copy per source file.
 */
#pragma once

#include <QString>

// Every key of the defaults store, in one vocabulary. The registered ones come first.
namespace PreferenceKeys {
inline const QString afterCaptureActions = QStringLiteral("afterCaptureActions");
inline const QString previewDurationSeconds = QStringLiteral("previewDurationSeconds");
inline const QString previewAutoCloseAction = QStringLiteral("previewAutoCloseAction");
inline const QString previewsFollowMouse = QStringLiteral("previewsFollowMouse");
inline const QString previewPosition = QStringLiteral("previewPosition");
inline const QString imageFormat = QStringLiteral("imageFormat");
inline const QString saveFormatAuto = QStringLiteral("saveFormatAuto");
inline const QString retinaDownscale = QStringLiteral("retinaDownscale");
inline const QString jpegQuality = QStringLiteral("jpegQuality");
inline const QString windowBackdropStyle = QStringLiteral("windowBackdropStyle");
inline const QString windowBackdropColorHex = QStringLiteral("windowBackdropColorHex");
inline const QString fileNameTemplate = QStringLiteral("fileNameTemplate");
inline const QString captureSound = QStringLiteral("captureSound");
inline const QString playToastSound = QStringLiteral("playToastSound");
inline const QString showCursorInCapture = QStringLiteral("showCursorInCapture");
inline const QString freezeScreenDuringSelection = QStringLiteral("freezeScreenDuringSelection");
inline const QString selfTimerSeconds = QStringLiteral("selfTimerSeconds");
// This text followed by a dot also begins the per-tool colour keys at the end, so the two
// spellings belong together.
inline const QString annotationColorHex = QStringLiteral("annotationColorHex");
inline const QString annotationStrokeWidth = QStringLiteral("annotationStrokeWidth");
inline const QString annotationFillStyle = QStringLiteral("annotationFillStyle");
inline const QString annotationRoundedCorners = QStringLiteral("annotationRoundedCorners");
// Unlike colour, stroke width, fill style and rounded corners, this one has no per-tool prefix
// below.
inline const QString annotationDimLevel = QStringLiteral("annotationDimLevel");
inline const QString escCopiesAndCloses = QStringLiteral("escCopiesAndCloses");
inline const QString lastEditorTool = QStringLiteral("lastEditorTool");
inline const QString redactTool = QStringLiteral("redactTool");
inline const QString historyEnabled = QStringLiteral("historyEnabled");
inline const QString historyRetentionCount = QStringLiteral("historyRetentionCount");
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString measureHintSeen = QStringLiteral("measureHintSeen");
inline const QString liveTextHintSeen = QStringLiteral("liveTextHintSeen");
inline const QString measureUnit = QStringLiteral("measureUnit");
inline const QString defaultEditorNudgeShown = QStringLiteral("defaultEditorNudgeShown");

// Not registered: read with a fallback where they are used.
inline const QString saveLocationBookmark = QStringLiteral("saveLocationBookmark");
// Kept apart from the other annotation keys above because the grouping follows registration, not
// subject; a reader has to bring its own fallback.
inline const QString annotationTextStyle = QStringLiteral("annotationTextStyle");
inline const QString lastRunBuild = QStringLiteral("lastRunBuild");
// The stored text differs from the constant's name, so searching the store for the constant's name
// finds nothing.
inline const QString disabledNativeHotKeys = QStringLiteral("morvexDisabledNativeHotKeys");
inline const QString traceCapture = QStringLiteral("traceCapture");
inline const QString defaultEditorPreviousHandlers = QStringLiteral("defaultEditorPreviousHandlers");
inline const QString settingsSelectedTab = QStringLiteral("settingsSelectedTab");
inline const QString savedSwatches = QStringLiteral("savedSwatches");
// Needs a fallback when read, although hasCompletedOnboarding is among the registered keys.
inline const QString onboardingStep = QStringLiteral("onboardingStep");
inline const QString launchAtLoginChosen = QStringLiteral("launchAtLoginChosen");
inline const QString selectionHintShownCount = QStringLiteral("selectionHintShownCount");
inline const QString spacePeekHintsShown = QStringLiteral("spacePeekHintsShown");
inline const QString productWebsiteURL = QStringLiteral("productWebsiteURL");
inline const QString supportEmailAddress = QStringLiteral("supportEmailAddress");
inline const QString updatedNoticePending = QStringLiteral("updatedNoticePending");

// Per-tool style keys: prefix + EditorTool raw value.
inline const QString toolColorHexPrefix = QStringLiteral("annotationColorHex.");
// The trailing dot separates the tool's raw value from the prefix: a raw value of x gives
// annotationStrokeWidth.x, which cannot collide with the plain annotationStrokeWidth key.
inline const QString toolStrokeWidthPrefix = QStringLiteral("annotationStrokeWidth.");
inline const QString toolFillStylePrefix = QStringLiteral("annotationFillStyle.");
// Not a complete key by itself; without a raw value appended it matches neither the plain key nor
// that of a tool.
inline const QString toolRoundedCornersPrefix = QStringLiteral("annotationRoundedCorners.");
} // namespace PreferenceKeys
