/* Methods in the compiled code's frame style for the thread test images. */
#include "vqasm.h"

/* Guard(method, argument): the method's result, or 9000 when an exception
   escapes it; the caught exception goes to KeepCaught. */
        VQ_METHOD Guard, 4
        movl    $0, -16(%ebp)
        pushl   12(%ebp)
        movl    8(%ebp), %eax
        VQ_CALL *%eax
        movl    %eax, VQ_RESULT(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        movl    $9000, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL KeepCaught
1:
        VQ_METHOD_END

/* SleepLong(thread), a Run handler: sleeps for 100 s; a kill ends it at the
   call, skipping SleptToTheEnd; Unwound runs on both paths. */
        VQ_METHOD SleepLong
        pushl   $0
        pushl   $100000
        pushl   8(%ebp)
        VQ_CALL ThreadSleep
        VQ_CALL SleptToTheEnd
        VQ_METHOD_END Unwound

/* SignalShared(thread), a Run handler: signals gShared; a kill ends it at the call. */
        VQ_METHOD SignalShared
        pushl   gShared
        VQ_CALL Semaphore_Signal
        VQ_CALL SleptToTheEnd
        VQ_METHOD_END Unwound

/* Recurse(depth): checks the stack on entry, as compiled methods do, with a
   frame of 1 KB. */
        VQ_METHOD Recurse, 1024
        VQ_CALL RuntimeStackCheck
        movl    8(%ebp), %eax
        incl    %eax
        movl    %eax, gDepth
        pushl   %eax
        VQ_CALL Recurse
        VQ_METHOD_END

        .section .note.GNU-stack,"",@progbits
