// The log box on the installing page: the engine's lines, appended a batch at a time.
// It keeps only a bounded tail: once it holds more than kLogKeepChars, the oldest lines
// give way to one marker line that counts them, so the end (usually the error) is always
// there and memory stays bounded whatever the engine writes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kLogKeepChars = 256 * 1024;
// The edit control's own limit, raised well above the tail (its default is 30 000).
constexpr size_t kLogEditLimit = 1024 * 1024;

// Appends lines at the end, after a marker for `droppedBefore` lines that never arrived,
// trims the oldest lines when the tail is too long and moves the progress bar once per line.
void AppendLogLines(const std::vector<std::wstring>& lines, size_t droppedBefore = 0);

// The line that stands for lines dropped from the top of the log.
std::wstring LogDroppedMarker(size_t lines);
// The line that stands for lines that came too fast and were never shown.
std::wstring LogSkippedMarker(size_t lines);

// Where the log text is cut to keep its tail: 0 (nothing to cut) while it holds at most
// `keep` characters; else the start of the first line that leaves at most 3/4 of `keep`.
size_t LogCutPoint(const std::wstring& text, size_t keep);
// Lines (CR LF separated) that a cut before `cut` removes; `hasMarker`: the text starts
// with a marker line, which is not counted.
size_t LinesBefore(const std::wstring& text, size_t cut, bool hasMarker);

// Where the progress bar stands after one more log line.
int ProgressAfterLogLine(int position);
