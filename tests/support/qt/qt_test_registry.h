// The Qt Test classes of one folder (tests/<subsystem>/ui/) share one test
// program. A test file registers its class with LUMIDESK_QT_TEST(Class), or
// keeps QTEST_MAIN(Class), which means the same inside a shared program (see
// qt_test_group.h). The program's main (qt_test_main.cpp) runs them:
//   program                      every class, every test function
//   program --list               prints "Class.function" for each test function
//                                ("Class" alone for a class with
//                                Q_CLASSINFO("TestCases", "InOrder"): its
//                                functions build on one another)
//   program Class [arguments]    one class with Qt Test's own arguments
//                                (test function names, -o, -v2, ...)
#pragma once

#include <QObject>

#include <memory>

namespace lumidesk::test {

using QtTestFactory = std::unique_ptr<QObject> (*)();

// Called from the registration macro while the program starts; the name is
// the class's.
bool RegisterQtTest(const char* name, const QMetaObject* meta, QtTestFactory factory);

}  // namespace lumidesk::test

#define LUMIDESK_QT_TEST(Class)                                                                   \
    static const bool lumidesk_qt_test_registered_##Class = ::lumidesk::test::RegisterQtTest(     \
        #Class, &Class::staticMetaObject, [] { return std::unique_ptr<QObject>(new Class); });
