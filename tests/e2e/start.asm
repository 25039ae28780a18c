; START.COM, game 2's program in the end-to-end starts: creates DONE.TXT in
; the current folder of drive C:, writes "KX2 OK" CR LF into it and exits
; (exit code 1 when the file cannot be made). A .COM program is loaded at
; offset 100h of its segment, with DS = CS.
        org 100h
        mov  ah, 3Ch            ; create file
        xor  cx, cx             ;   normal attributes
        mov  dx, name           ;   DS:DX -> "DONE.TXT", 0
        int  21h                ;   AX = handle, carry on failure
        jc   failed
        mov  bx, ax             ; BX = handle
        mov  ah, 40h            ; write to file
        mov  cx, proof_end - proof
        mov  dx, proof
        int  21h
        mov  ah, 3Eh            ; close file BX
        int  21h
        mov  ax, 4C00h          ; exit with code 0
        int  21h
failed: mov  ax, 4C01h          ; exit with code 1
        int  21h
name:   db   "DONE.TXT", 0
proof:  db   "KX2 OK", 13, 10
proof_end:
