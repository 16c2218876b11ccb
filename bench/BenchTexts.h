#pragma once

// Screen text the recognition benchmarks read.

#include <QString>
#include <QStringList>

namespace BenchTexts {

// A short C++ function as an editor shows it, indentation and braces included.
inline const QStringList& code()
{
    static const QStringList lines = {
        QStringLiteral("int main(int argc, char* argv[])"),
        QStringLiteral("{"),
        QStringLiteral("    QApplication app(argc, argv);"),
        QStringLiteral("    if (argc < 2) {"),
        QStringLiteral("        std::puts(\"usage: morvex <file>\");"),
        QStringLiteral("        return 1;"),
        QStringLiteral("    }"),
        QStringLiteral("    const auto size = image.width() * 4;"),
        QStringLiteral("    return app.exec();"),
        QStringLiteral("}"),
    };
    return lines;
}

} // namespace BenchTexts
