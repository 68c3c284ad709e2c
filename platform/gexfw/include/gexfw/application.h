// The UI framework's application object and its task queue: work made on any thread and
// run on the GUI thread.
#pragma once

// A unit of work for the GUI thread. The queue owns it once appended.
class IAsyncTaskBase {
public:
    virtual ~IAsyncTaskBase() = default;
    virtual void run() = 0;
};

class GexApplication {
public:
    // Thread-safe. Runs the task on the GUI thread from its event loop, in the order
    // appended, and deletes it afterwards; a task still queued when the application goes
    // away is deleted without running.
    void appendBreakingTask(IAsyncTaskBase* task);
    // The same queue, for ordinary work.
    void appendTask(IAsyncTaskBase* task);
};

// The application of the process; null before the Qt application exists and after it is
// gone.
GexApplication* gexApp();
