#pragma once
// The process-wide diagnostic log: one text file into which numbered lines are written
// ("<n>: <text>\r\n"): start and stop lines with the date and time, name and value fields
// indented by tabs, time stamps, a memory summary and, at the stop, facts about the plug-in
// and its host. A log above 2,000,000 bytes opened for appending is first moved aside to
// "<path without extension>-<day>-<month>-<year>-<second>-<minute>-<hour>.log".
//
// Every write returns false when the log is closed or the write fails. The line number runs
// on across a close and a reopen; only ClearDebugLog sets it back to 1. Used from the
// host's user-interface thread only.

#include <cstdint>
#include <ctime>

#include <platform/Strings.h>

// Opens (creating it when needed) the log; without `append` an existing file is emptied.
// An open log is closed first. False, with the log closed, for a null path, a log that
// cannot be moved aside (also when the rotated name exists), opened or started.
bool OpenDebugLog(const char* path, bool append);
// Writes the stop line and, when detailed, the plug-in's name (when given), the host's name,
// language and version and the build date; closes the log. True.
bool CloseDebugLog(const char* plugInName);
bool IsDebugLogOpen();

bool WriteLogLine(const CString& text);
bool WriteLogLineW(const CStringW& text);
// "<indent tabs><name> : <value>".
bool WriteLogField(const CString& name, const CString& value, int indent);
bool WriteLogNumber(const CString& name, std::int32_t value, int indent);
// A field whose value is the local time "DD/MM/YYYY , hh:mm:ss".
bool WriteLogTimeField(const CString& name, int indent);
bool WriteLogTime(const CString& name);
// 76 "-" characters.
bool WriteLogSeparator();
// "LOG STARTED: ..." and a flush.
bool WriteLogStartLine();
// The system's memory figures (in units of 1,000,000 bytes) under "Global memory usage"
// when `write` is set; nothing when they cannot be read.
void WriteLogMemoryStatus(int indent, bool write);
void FlushDebugLog();
// Empties the log, numbers lines from 1 again and writes the start line.
bool ClearDebugLog();
// Up to `count` bytes from the current position; true when any came.
bool ReadDebugLog(int count, CString& text);
bool SeekDebugLogStart();
bool SeekDebugLogEnd();
// With 1 (the default) CloseDebugLog writes the plug-in and host facts.
void SetDetailedDebugLog(int detailed);

// The clock of the log's dates (the current time when null), for tests.
void SetDebugLogClock(std::time_t (*clock)());
