#pragma once
// The errors game code raises. The engine catches every one of them at the callback
// boundary, reports it and goes on, so a fault in one behaviour never stops the game.
#include <stdexcept>
#include <string>

enum class ErrorKind {
    ArgumentOutOfRange,
    FileNotFound,
    KeyNotFound,
    NullReference,
    InvalidCast,
    InvalidOperation,
    InvalidData
};

class GameError : public std::runtime_error {
public:
    GameError(ErrorKind kind, const std::string& message);
    ErrorKind Kind() const { return kind; }
    // The kind as a readable word, used when the error is reported.
    static const char* KindName(ErrorKind kind);

private:
    ErrorKind kind;
};

struct ArgumentOutOfRangeError : GameError {
    explicit ArgumentOutOfRangeError(const std::string& message) : GameError(ErrorKind::ArgumentOutOfRange, message) {}
};
struct FileNotFoundError : GameError {
    explicit FileNotFoundError(const std::string& message) : GameError(ErrorKind::FileNotFound, message) {}
};
struct KeyNotFoundError : GameError {
    explicit KeyNotFoundError(const std::string& message) : GameError(ErrorKind::KeyNotFound, message) {}
};
struct NullReferenceError : GameError {
    explicit NullReferenceError(const std::string& message) : GameError(ErrorKind::NullReference, message) {}
};
struct InvalidCastError : GameError {
    explicit InvalidCastError(const std::string& message) : GameError(ErrorKind::InvalidCast, message) {}
};
struct InvalidOperationError : GameError {
    explicit InvalidOperationError(const std::string& message) : GameError(ErrorKind::InvalidOperation, message) {}
};
// A malformed asset file: the message names the file and the fault.
struct InvalidDataError : GameError {
    explicit InvalidDataError(const std::string& message) : GameError(ErrorKind::InvalidData, message) {}
};
