#pragma once

// One transfer that a transport started; the handle a caller keeps to cancel it.
class HttpOperation {
public:
    virtual ~HttpOperation() = default;
    // Stops the transfer. Its handler then runs with a cancelled response,
    // unless the transfer had already finished; a second call does nothing.
    virtual void cancel() = 0;
};
