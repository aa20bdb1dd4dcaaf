// Cache building: the document's evaluation pass, the hierarchy help and build thread the
// host gives generators, and the hierarchy clone with change detection.
#pragma once

#include "host/scene/document.h"

#include <atomic>

enum : Int32
{
    HIERARCHYCLONEFLAGS_NONE = 0,
    HIERARCHYCLONEFLAGS_ASIS = 1, // every child as it is: copies, converted to nothing
    HIERARCHYCLONEFLAGS_ASPOLY = 2,
    HIERARCHYCLONEFLAGS_ASSPLINE = 8,
};

// The thread a cache is built on; tests and the runner can raise its break flag.
class BaseThread
{
  public:
    Bool TestBreak() const { return breakRequested_.load(); }
    void SetBreak(Bool on) { breakRequested_ = on; }

  private:
    std::atomic<Bool> breakRequested_{false};
};

class HierarchyHelp
{
  public:
    HierarchyHelp(BaseDocument* doc, BaseThread* thread) : doc_(doc), thread_(thread) {}
    BaseDocument* GetDocument() const { return doc_; }
    BaseThread* GetThread() const { return thread_; }

  private:
    BaseDocument* doc_;
    BaseThread* thread_;
};

// Builds the caches of every enabled generator of doc, children before parents.
void HostEvaluateDocument(BaseDocument* doc, BaseThread* thread = nullptr);
