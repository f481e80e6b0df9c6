#pragma once

#include <QTest>

namespace vorlane::test {

// Which version-dependent blocks a board of each version has: the serial configuration
// code and the TCP server password. Versions 0.1, 1.1 and 2.0 have exactly one of them.
inline void addVersionGateRows()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("serialConfig");
    QTest::addColumn<bool>("tcpPassword");

    QTest::newRow("0.1") << 0 << 1 << false << true;
    QTest::newRow("1.0") << 1 << 0 << false << false;
    QTest::newRow("1.1") << 1 << 1 << false << true;
    QTest::newRow("1.2") << 1 << 2 << true << true;
    QTest::newRow("2.0") << 2 << 0 << true << false;
    QTest::newRow("2.1") << 2 << 1 << true << true;
    QTest::newRow("3.0") << 3 << 0 << true << true;
}

} // namespace vorlane::test
