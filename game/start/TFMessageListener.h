#pragma once

class TFMessage;

// Receives every message that the messenger lets through, in registration order.
class TFMessageListener
{
public:
    virtual void ProcessMessage(TFMessage& message) = 0;
    virtual ~TFMessageListener() = default;
};
