#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "support/qt/qt_test_registry.h"

namespace lumidesk::test {
namespace {

struct Entry {
    const QMetaObject* meta;
    QtTestFactory factory;
};

std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> registry;
    return registry;
}

// A test function as Qt Test finds them: a private slot without arguments
// that is none of the four set-up and clean-up slots nor a data function.
bool IsTestFunction(const QMetaMethod& method) {
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private) return false;
    if (method.parameterCount() != 0) return false;
    const QByteArray name = method.name();
    return name != "initTestCase" && name != "cleanupTestCase" && name != "init" && name != "cleanup" &&
           !name.endsWith("_data");
}

// A class with Q_CLASSINFO("TestCases", "InOrder") is listed as "Class":
// its functions build on one another and run together.
bool RunsInOrder(const QMetaObject* meta) {
    const int index = meta->indexOfClassInfo("TestCases");
    return index >= 0 && std::strcmp(meta->classInfo(index).value(), "InOrder") == 0;
}

void List() {
    for (const auto& [name, entry] : Registry()) {
        const QMetaObject* meta = entry.meta;
        if (RunsInOrder(meta)) {
            std::printf("%s\n", name.c_str());
            continue;
        }
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (IsTestFunction(method)) std::printf("%s.%s\n", name.c_str(), method.name().constData());
        }
    }
}

// As QTEST_MAIN does for a program of its own.
int Run(const Entry& entry, const QStringList& arguments) {
    const std::unique_ptr<QObject> object = entry.factory();
    return QTest::qExec(object.get(), arguments);
}

}  // namespace

bool RegisterQtTest(const char* name, const QMetaObject* meta, QtTestFactory factory) {
    Registry().emplace(name, Entry{meta, factory});
    return true;
}

}  // namespace lumidesk::test

int main(int argc, char** argv) {
    using namespace lumidesk::test;
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        List();
        return 0;
    }
    // The widget tests draw off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = Registry().find(argv[1]);
        if (found == Registry().end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 2;
        }
        for (int i = 2; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        return Run(found->second, arguments);
    }
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int failed = 0;
    for (const auto& entry : Registry()) failed += Run(entry.second, arguments) != 0;
    return failed == 0 ? 0 : 1;
}
