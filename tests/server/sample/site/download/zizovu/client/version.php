[ver]
main=2.0.21.0715
[file]
winurl=https://talvix.ru/download/zizovu/client/talvix-setup-2.0.21.0715.exe
