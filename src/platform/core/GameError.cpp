/*
 * Keeps an error's kind beside the message that std::runtime_error holds, and names kinds for
 * reports.
 */
#include "platform/core/GameError.h"

GameError::GameError(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}

const char* GameError::KindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::ArgumentOutOfRange: return "argument out of range";
    case ErrorKind::FileNotFound: return "file not found";
    case ErrorKind::KeyNotFound: return "key not found";
    case ErrorKind::NullReference: return "null reference";
    case ErrorKind::InvalidCast: return "invalid cast";
    case ErrorKind::InvalidOperation: return "invalid operation";
    case ErrorKind::InvalidData: return "invalid data";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "error";
}
