#pragma once

// The peak of heap bytes in use over a stretch of work, counted by wrapping the C allocator of
// this program (Qt allocates its containers and strings with malloc). Outside the stretch the
// allocator runs unwrapped, so the timings do not pay for the counting.
class HeapCounter
{
public:
    HeapCounter();
    ~HeapCounter();
    // Bytes above the start the heap held at most so far.
    long long peak() const;
};
