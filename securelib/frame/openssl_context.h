#pragma once
// The class libraries' own OpenSSL library context, with the default and the legacy provider
// (single DES lives in the legacy one). Nothing of the libraries uses the process's default
// context, so an application's own OpenSSL settings never change what they compute.
#include <openssl/types.h>

#include <cstddef>
#include <cstdio>

// The context, made on first use; null when a provider cannot be loaded.
OSSL_LIB_CTX* VKLOpenSSLContext();

// OpenSSL's reason code of the last error of this thread (0 when none); clears the queue.
int VKLOpenSSLReason();

// SHA-1 of a memory range, or of a stream read to its end, into 20 bytes; false on failure.
bool VKLSHA1(const unsigned char* data, std::size_t length, unsigned char digest[20]);
bool VKLSHA1(FILE* stream, unsigned char digest[20]);
