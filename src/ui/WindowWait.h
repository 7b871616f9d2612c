#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs `job` on a thread of its own while the window `owner` waits for it:
// the window keeps drawing but takes no input, and a busy note saying
// `label` covers it once the job takes longer than a moment. Returns when
// the job has ended; what the job threw is thrown again here, on the
// window's thread. The job must not touch a widget.
void RunWhileWindowWaits(QWidget *owner, const QString &label, const std::function<void()> &job);
