/* Methods in the compiled code's frame style for the thread test images. */
#include "vqasm.h"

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

/* AskUser(thread), a Run handler: MsgBox(gDialogText); a kill ends it at the
   call, skipping SleptToTheEnd. */
        VQ_METHOD AskUser
        pushl   gDialogText
        VQ_CALL RuntimeMsgBox
        VQ_CALL SleptToTheEnd
        VQ_METHOD_END Unwound

/* AskUserWithButtons(thread), a Run handler: MsgBox(gDialogText, 0x24,
   gDialogText), the host's dialog window with Yes and No. */
        VQ_METHOD AskUserWithButtons
        pushl   gDialogText
        pushl   $0x24
        pushl   gDialogText
        VQ_CALL VB_RuntimeMsgBox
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
