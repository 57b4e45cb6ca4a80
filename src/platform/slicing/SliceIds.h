#pragma once
// The one source of cut ids, shared by every blade of every scene: each call returns a number
// that no call has returned before, so one cut request is never mistaken for another.
class SliceIds {
public:
    SliceIds() = delete;
    static int Next();
};
