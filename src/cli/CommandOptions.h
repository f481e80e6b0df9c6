#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace vorlane::cli {

// The options that more than one command takes, each with one help text, so that an option
// reads the same in every command's --help.
namespace CommandOptions {

// The BOARD positional argument, a MAC or the address the board reports.
void addBoardArgument(QCommandLineParser &parser);
// --direct IP and --wait MS, for the commands that search.
void addSearchOptions(QCommandLineParser &parser);

QCommandLineOption direct();
QCommandLineOption wait();
QCommandLineOption json();
QCommandLineOption withSecrets();
// Repeatable: one password a --secret, read from standard input.
QCommandLineOption secret();
QCommandLineOption ipFrom();
QCommandLineOption allowDuplicateIp();
QCommandLineOption dryRun();

// --range, --site, --broadcast, --connections and --connect-timeout, for the search of
// address ranges over the direct link.
void addRangeOptions(QCommandLineParser &parser);
QCommandLineOption range();
QCommandLineOption site();
QCommandLineOption broadcast();
QCommandLineOption connections();
QCommandLineOption connectTimeout();
// The paragraph of --help on what a command that changes boards does with one found by a range.
QString rangeChangeText();

} // namespace CommandOptions

} // namespace vorlane::cli
