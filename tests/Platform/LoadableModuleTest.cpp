#include "Platform/LoadableModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using Platform::LoadableModule;

namespace {

struct ModuleCase {
    const char* file;
    const char* symbol;
    bool resolves;
    const char* error; // a part of error() when it does not
};

class LoadableModuleCases : public testing::TestWithParam<ModuleCase> {};

TEST_P(LoadableModuleCases, ResolvesOrSaysWhy)
{
    const ModuleCase c = GetParam();
    LoadableModule module(QString::fromLatin1(c.file));
    void* entry = module.resolve(c.symbol);
    EXPECT_EQ(entry != nullptr, c.resolves) << module.error().toStdString();
    if (!c.resolves) {
        EXPECT_TRUE(module.error().contains(QString::fromLatin1(c.error))) << module.error().toStdString();
    }
    // Asking again gives the same answer without loading again.
    EXPECT_EQ(module.resolve(c.symbol), entry);
}

INSTANTIATE_TEST_SUITE_P(Modules, LoadableModuleCases,
                         testing::Values(ModuleCase{"morvex-heif.so", "morvexHeifCodec", true, ""},
                                         ModuleCase{"morvex-heif.so", "noSuchEntry", false, "has no noSuchEntry"},
                                         ModuleCase{"morvex-missing.so", "anything", false, "morvex-missing.so was not found"}));

// A file that is not a module, beside the executable (the first place looked in).
TEST(LoadableModule, AFileThatIsNotAModuleIsRefusedWithTheLoadersReason)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("morvex-not-a-module.so"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    LoadableModule module(QStringLiteral("morvex-not-a-module.so"));
    EXPECT_EQ(module.resolve("anything"), nullptr);
    EXPECT_FALSE(module.error().isEmpty());
    EXPECT_FALSE(module.error().contains(QStringLiteral("was not found")));
    QFile::remove(path);
}

} // namespace
