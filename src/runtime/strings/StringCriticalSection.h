// The string layer's lock hooks. String records are never locked here (the
// language runs on one thread at a time), so both do nothing; main calls the
// first before anything else.
#pragma once

void InitializeStringCriticalSection();
void deleteStringCriticalSection();
