#pragma once

// Where a long job reports its progress: (0, 0, status, percent).
class IProgressSink {
  public:
    virtual ~IProgressSink() = default;
    virtual void OnProgress(int first, int second, unsigned int status, float percent) = 0;
};

// A caller's progress range and sink.
struct SProgressWatcherEx2 {
    int nStart = 0;
    int nEnd = 100;
    IProgressSink* pSink = nullptr;
};
