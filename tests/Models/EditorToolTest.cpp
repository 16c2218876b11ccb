/*
 * Pins the editor's tools and annotation kinds in two tables: one row per tool in allCases order,
 * and one row per annotation kind with the tool that gives its style. The two mappings are not
 * inverses: rectangleFilled leads to K::rectangle, which leads back to the plain rectangle. Each
 * test compares its number of rows with allCases before it loops, so a new enum case fails here
 * until it gets a row.
 */
#include "Models/EditorTool.h"

#include <QList>

#include <gtest/gtest.h>

TEST(EditorTools, TableOfLabelsSymbolsLettersAndKinds)
{
    using K = AnnotationKind;
    struct Row {
        EditorTool tool;
        const char *raw, *label, *symbol, *letter;
        std::optional<K> kind;
    };
    const QList<Row> rows{
        {EditorTool::select, "select", "Select", "cursorarrow", "V", std::nullopt},
        {EditorTool::crop, "crop", "Crop", "crop", "K", std::nullopt},
        {EditorTool::arrow, "arrow", "Arrow", "arrow.up.right", "A", K::arrow},
        {EditorTool::line, "line", "Line", "line.diagonal", "L", K::line},
        {EditorTool::pen, "pen", "Draw", "scribble.variable", "D", K::pen},
        {EditorTool::highlighter, "highlighter", "Highlighter", "highlighter", "H", K::highlighter},
        {EditorTool::rectangle, "rectangle", "Rectangle", "rectangle", "R", K::rectangle},
        {EditorTool::rectangleFilled, "rectangleFilled", "Filled Rectangle", "rectangle.fill", "F", K::rectangle},
        {EditorTool::ellipse, "ellipse", "Ellipse", "circle", "O", K::ellipse},
        {EditorTool::step, "step", "Step", "1.circle.fill", "C", K::step},
        {EditorTool::text, "text", "Text", "textformat", "T", K::text},
        {EditorTool::blur, "blur", "Blur", "drop.fill", "B", K::blur},
        {EditorTool::pixelate, "pixelate", "Pixelate", "squareshape.split.3x3", "P", K::pixelate},
        {EditorTool::spotlight, "spotlight", "Spotlight", "rays", "S", K::spotlight},
        {EditorTool::measure, "measure", "Measure", "ruler", "M", std::nullopt},
    };
    const auto all = allCases<EditorTool>();
    // Has to stop the test on a mismatch, because the loop indexes all by row number and would
    // read past its end if allCases were shorter.
    ASSERT_EQ(all.size(), size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Adds the tool's raw value to the failures below, which would otherwise not say which row
        // they belong to.
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(all[size_t(i)], r.tool);
        EXPECT_EQ(rawValue(r.tool), r.raw);
        EXPECT_EQ(fromRawValue<EditorTool>(QString::fromLatin1(r.raw)), r.tool);
        EXPECT_EQ(editorToolLabel(r.tool), r.label);
        EXPECT_EQ(editorToolSymbol(r.tool), r.symbol);
        EXPECT_EQ(editorToolShortcutHint(r.tool), r.letter);
        EXPECT_EQ(editorToolAnnotationKind(r.tool), r.kind);
    }
    // Raw values are matched with their case: "arrow" parses, while the label "Arrow" gives no
    // tool.
    EXPECT_FALSE(fromRawValue<EditorTool>(QStringLiteral("Arrow")));
}

TEST(EditorTools, StyleToolOfEachKind)
{
    using K = AnnotationKind;
    // Blur, pixelate and spotlight have tools that draw them in the table above, yet no style
    // tool, so a kind without one must be written out as nullopt.
    const QList<std::pair<K, std::optional<EditorTool>>> rows{
        {K::pen, EditorTool::pen},         {K::highlighter, EditorTool::highlighter}, {K::arrow, EditorTool::arrow},
        {K::line, EditorTool::line},       {K::rectangle, EditorTool::rectangle},     {K::ellipse, EditorTool::ellipse},
        {K::text, EditorTool::text},       {K::step, EditorTool::step},               {K::blur, std::nullopt},
        {K::pixelate, std::nullopt},       {K::spotlight, std::nullopt},              {K::measure, std::nullopt},
        {K::image, std::nullopt},
    };
    ASSERT_EQ(size_t(rows.size()), allCases<K>().size());
    for (const auto& [kind, tool] : rows)
        EXPECT_EQ(editorToolStyleFor(kind), tool) << rawValue(kind).toStdString();
}
