#pragma once

// What is shared to Weibo; each kind of share derives from this class. A Weibo
// post has no scene or target.
class SAData {
public:
    virtual ~SAData() = default;
};
