#pragma once

#include "VXLibNG/VXTypes.h"

enum class TFMessageKind : u32
{
    Command = 0,
    Pointer = 1,
    Button = 2,
};

// A player command on its way through the messenger: built on the poster's stack, dispatched
// once, destroyed. Listeners may rewrite the value.
class TFMessage
{
public:
    explicit TFMessage(TFMessageKind messageKind, u32 messageValue = 0)
        : kind(static_cast<u32>(messageKind)), value(messageValue)
    {
    }
    bool Is(TFMessageKind k) const { return kind == static_cast<u32>(k); }
    virtual ~TFMessage() = default;
    TFMessage(const TFMessage&) = default;
    TFMessage& operator=(const TFMessage&) = default;

    u32 kind;
    u32 value;
};
